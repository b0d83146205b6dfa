#include "game/ui/UI_TurntableItem.hpp"

#include "engine/Engine.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/RectTransform.hpp"

void UI_TurntableItem::Fields(engine::FieldVisitor& v) {
    v.Field("icon", icon);
    v.Field("countText", countText);
}

void UI_TurntableItem::OnUpdateItem(const std::string& sprite, int count, bool showCount) {
    if (engine::Image* image = icon.Get()) {
        image->sprite = sprite;
        // An image without a sprite would fill its rectangle: no picture shows nothing.
        image->SetEnabled(!sprite.empty());
        // The picture at its own pixel size; the layout scales the cell. Without a renderer
        // (a headless run taking no pictures) there are no sizes to take.
        auto* renderer = engine::Engine::Current().GetModule<engine::Renderer>();
        const engine::AtlasSprite* art = renderer ? renderer->atlas().Find(sprite) : nullptr;
        if (engine::RectTransform* rect = image->rectTransform(); rect && art) {
            rect->SetSizeDelta(
                {static_cast<float>(art->source.w), static_cast<float>(art->source.h)});
        }
    }
    ShowCount(showCount && count >= 2 ? count : 0);
}

void UI_TurntableItem::ShowCount(int count) {
    if (engine::Text* text = countText.Get()) {
        text->SetText(count >= 1 ? "x" + std::to_string(count) : std::string());
    }
}
