/*
 * Tells the player in one notice that saved progress is lost or at risk. Init feeds the troubles
 * the store already has, and later each new report, to Tell, which picks out the kinds worth
 * telling and opens or extends the notice. While it is open, an update handler keeps it in front
 * and counts the time until Dismiss. lines_ is emptied on dismissal but told_ is not, so a kind is
 * told once in the life of this object.
 */
#include "game/ui/UI_StoreNotice.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Fields.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/WindowHooks.hpp"

using engine::StoreTroubleKind;

void UI_StoreNotice::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("noticeText", noticeText);
    v.Field("closeButton", closeButton);
}

// Gives the untranslated line for a kind; ShowLines translates it when it is drawn.
std::string UI_StoreNotice::Message(StoreTroubleKind kind) {
    switch (kind) {
        case StoreTroubleKind::Healed:
            return "";
        case StoreTroubleKind::RecordsLost:
            return "存档文件受损，部分进度没能保留（原文件已备份）";
        case StoreTroubleKind::Replaced:
            return "存档文件无法读取，进度从头开始（原文件已备份）";
        case StoreTroubleKind::RecordKeptAside:
            return "部分存档无法读取，已按默认值开始（原文已备份）";
        case StoreTroubleKind::Unwritable:
            return "存档无法写入，本次游戏的进度不会保存";
        case StoreTroubleKind::Busy:
            return "存档正被其他程序使用，本次游戏的进度不会保存";
        case StoreTroubleKind::ReadFailed:
            return "读取存档出错，为保护原有存档，本次游戏的进度不会保存";
        case StoreTroubleKind::WriteFailed:
            return "保存失败，最近的进度没有保存";
        case StoreTroubleKind::Delayed:
            return "存档正被其他程序使用，进度稍后自动保存";
    }
    return "";
}

void UI_StoreNotice::Init() {
    UIBase::Init();
    engine::PreferenceStore& prefs = engine::Engine::Current().prefs();
    std::vector<StoreTroubleKind> atStart;
    for (const engine::StoreTrouble& trouble : prefs.troubles()) {
        atStart.push_back(trouble.kind);
    }
    HookButton(buttons_, closeButton, [this] { Dismiss(); });
    troubleWatch_ = prefs.troubleReported().Subscribe(
        [this](const engine::StoreTrouble& trouble) { Tell({trouble.kind}); });
    Tell(atStart);
}

void UI_StoreNotice::Tell(const std::vector<StoreTroubleKind>& kinds) {
    bool added = false;
    for (StoreTroubleKind kind : kinds) {
        // The order matters: a kind that loses no progress is skipped before it can enter told_,
        // and insert reports false for a kind already there.
        if (!engine::LosesProgress(kind) || !told_.insert(kind).second) {
            continue;
        }
        std::string line = Message(kind);
        engine::Log::Info("Save notice: " + line);
        lines_.push_back(std::move(line));
        added = true;
    }
    if (!added) {
        return;
    }
    // OnOpen returns at once when the notice is open, so an added line has to be drawn here.
    if (isOpening) {
        ShowLines();
    }
    OnOpen();
    // Restarts the time, so a line added late is shown as long as the first.
    shownFor_ = 0.0f;
}

bool UI_StoreNotice::InSight() {
    const SDKManager* sdk = SDKManager::Ins();
    // Without an SDK no advertisement can cover the notice, so its time counts.
    return !sdk || !sdk->IsAdOnScreen();
}

void UI_StoreNotice::ShowLines() {
    if (engine::Text* text = noticeText.Get()) {
        std::string joined;
        for (const std::string& line : lines_) {
            // The break goes before every line but the first, so two lines A and B give "A\nB"
            // with none at the end.
            joined += (joined.empty() ? "" : "\n") + Tr(line);
        }
        text->SetText(joined);
    }
}

void UI_StoreNotice::Dismiss() {
    // Cleared even when closed, so a later notice starts with new lines only.
    lines_.clear();
    if (isOpening) {
        OnClose();
    }
}

void UI_StoreNotice::OnOpen() {
    if (isOpening) {
        return;
    }
    ShowLines();
    UIBase::OnOpen();
    // Windows that open later come to the front; the notice must stay readable above them.
    engine::Ref<UI_StoreNotice> self = this;
    // The handler holds a Ref, because it may run once more after the notice is destroyed.
    comp->Add(engine::EveryUpdate([self] {
        UI_StoreNotice* notice = self.Get();
        if (!notice) {
            return;
        }
        notice->gameObject()->SetAsLastSibling();
        // Game time, so a pause or a window over the game holds the notice up; and nothing
        // counts while an advertisement hides the screen.
        if (InSight()) {
            notice->shownFor_ += engine::Time::deltaTime();
        }
        if (notice->shownFor_ >= kShowSeconds) {
            notice->Dismiss();
        }
    }));
}

void UI_StoreNotice::OnDestroy() {
    // Ends the store's reports first, since their handler calls Tell on this object.
    troubleWatch_.Dispose();
    buttons_.Dispose();
    UIBase::OnDestroy();
}
