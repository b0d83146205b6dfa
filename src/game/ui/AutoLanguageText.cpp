/*
 * Awake settles the key, subscribes to language changes and draws once; Show then translates that
 * key afresh each time.
 */
#include "game/ui/AutoLanguageText.hpp"

#include "engine/scene/Fields.hpp"
#include "game/ui/LanguageService.hpp"

void AutoLanguageText::Fields(engine::FieldVisitor& v) {
    v.Field("key", key);
}

void AutoLanguageText::Awake() {
    text_ = gameObject()->GetComponent<engine::Text>();
    // Must run before the first Show, which overwrites the label: read later, the text could be a
    // translation and no longer a key.
    if (key.empty() && text_) {
        key = text_->text;
    }
    if (LanguageService* service = LanguageService::Ins()) {
        engine::Ref<AutoLanguageText> self = this;
        follow_ = service->OnLanguageChange().Subscribe([self](const std::string&) {
            if (AutoLanguageText* text = self.Get()) {
                text->Show();
            }
        });
    }
    Show();
}

void AutoLanguageText::Show() {
    if (engine::Text* shown = text_.Get()) {
        shown->SetText(Tr(key));
    }
}
