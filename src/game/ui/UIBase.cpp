#include "game/ui/UIBase.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/GameLanuncher.hpp"

void UIBase::Fields(engine::FieldVisitor& v) {
    v.Field("isOpening", isOpening);
}

void UIBase::Init() {
    enablePosition = engine::Vector2{0.0f, 0.0f};
    double offScreen = 1.5 * static_cast<double>(engine::Screen::width());
    disablePosition = engine::Vector2{static_cast<float>(offScreen), 0.0f};
    uIManager = GameLanuncher::Ins() ? GameLanuncher::Ins()->GetManager<UIManager>() : nullptr;
    panelRect = gameObject()->GetComponent<engine::RectTransform>();
    PlacePanel(isOpening ? enablePosition : disablePosition);
}

void UIBase::OnOpen() {
    if (isOpening) {
        return;
    }
    PlacePanel(enablePosition);
    gameObject()->SetAsLastSibling();
    comp = std::make_unique<engine::CompositeDisposable>();
    isOpening = true;
}

void UIBase::OnClose() {
    if (!isOpening) {
        return;
    }
    isOpening = false;
    PlacePanel(disablePosition);
    if (comp) {
        comp->Dispose();
    }
}

void UIBase::OnDestroy() {
    if (comp) {
        comp->Dispose();
    }
}

void UIBase::PlacePanel(engine::Vector2 position) {
    if (engine::RectTransform* rect = panelRect.Get()) {
        rect->SetAnchoredPosition(position);
    }
}
