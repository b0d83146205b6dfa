/*
 * Opens and closes a window by moving its panel between two positions while the object stays
 * active. Init must run first: it finds the manager and the panel, measures the parking position
 * and follows the language. OnOpen and OnClose then switch `isOpening`, start and end the
 * subscriptions in `comp`, and ask the manager to work out again whether the play field is
 * covered. Update only keeps closed panels out of sight.
 */
#include "game/ui/UIBase.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/InputScope.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/ui/LanguageService.hpp"

void UIBase::Fields(engine::FieldVisitor& v) {
    v.Field("isOpening", isOpening);
}

void UIBase::Init() {
    enablePosition = engine::Vector2{0.0f, 0.0f};
    uIManager = GameLanuncher::Ins() ? GameLanuncher::Ins()->GetManager<UIManager>() : nullptr;
    panelRect = gameObject()->GetComponent<engine::RectTransform>();
    if (!gameObject()->GetComponent<engine::InputScope>()) {
        gameObject()->AddComponent<engine::InputScope>();
    }
    // The panel is placed in canvas units, so the screen's width is measured in them too: in
    // pixels, a window smaller than the canvas's reference would leave closed panels in sight.
    disablePosition = engine::Vector2{ParkingX(), 0.0f};
    // A window made wider later would otherwise bring closed panels into view.
    WantUpdate();
    // Dropping the old subscription first keeps a repeated Init from leaving two. The callback
    // holds a Ref and checks it, and a closed window skips the rebuild.
    languageFollow_.Dispose();
    if (LanguageService* language = LanguageService::Ins()) {
        engine::Ref<UIBase> self = this;
        languageFollow_ = language->OnLanguageChange().Subscribe([self](const std::string&) {
            if (UIBase* window = self.Get(); window && window->isOpening) {
                window->OnLanguageChanged();
            }
        });
    }
    PlacePanel(isOpening ? enablePosition : disablePosition);
}

float UIBase::ParkingX() const {
    // Pixels serve only when the panel or its canvas is absent. A canvas 1920 units wide parks
    // panels at 2880.
    float screenWidth = static_cast<float>(engine::Screen::width());
    if (engine::Canvas* canvas = panelRect ? panelRect->canvas() : nullptr) {
        screenWidth = canvas->size().x;
    }
    return 1.5f * screenWidth;
}

void UIBase::Update() {
    if (isOpening) {
        return;
    }
    float parking = ParkingX();
    // The position only grows: widening the canvas from 1920 to 2560 moves it from 2880 to 3840,
    // and narrowing it again leaves it there.
    if (disablePosition.x < parking) {
        disablePosition.x = parking;
        PlacePanel(disablePosition);
    }
}

void UIBase::OnOpen() {
    if (isOpening) {
        return;
    }
    PlacePanel(enablePosition);
    gameObject()->SetAsLastSibling();
    comp = std::make_unique<engine::CompositeDisposable>();
    isOpening = true;
    // Sampled once per opening, so a game that starts or ends later doesn't change whether this
    // window covers the field. It must be set, like `isOpening`, before the refresh below, which
    // reads both through CoversField.
    openedOverGame_ = uIManager && uIManager->IsGameRunning();
    if (uIManager) {
        uIManager->RefreshFieldCover();
    }
}

void UIBase::OnClose() {
    if (!isOpening) {
        return;
    }
    // Cleared before the refresh, or this window would still count as covering the field.
    isOpening = false;
    PlacePanel(disablePosition);
    if (comp) {
        comp->Dispose();
    }
    if (uIManager) {
        uIManager->RefreshFieldCover();
    }
}

bool UIBase::IsInFront() const {
    engine::UINavigation* navigation = engine::UINavigation::current();
    // Without a navigation object every window counts as in front.
    return !navigation || navigation->IsInFront(*this);
}

void UIBase::OnDestroy() {
    languageFollow_.Dispose();
    if (comp) {
        comp->Dispose();
    }
}

void UIBase::PlacePanel(engine::Vector2 position) {
    if (engine::RectTransform* rect = panelRect.Get()) {
        rect->SetAnchoredPosition(position);
    }
}
