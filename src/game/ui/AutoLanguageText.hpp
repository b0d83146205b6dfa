// A text of a layout that speaks the player's language: it shows its key (the Chinese original,
// by default the text the layout gives it) through the language service, and again whenever
// the language changes. Texts that code builds (a level number, a countdown) carry none; their
// windows translate them as they build them.
#pragma once

#include <string>

#include "engine/rx/Disposable.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/Text.hpp"

class AutoLanguageText : public engine::Component {
  public:
    std::string key;

    void Awake() override;
    void OnDestroy() override { follow_.Dispose(); }
    void Fields(engine::FieldVisitor& v) override;

  private:
    void Show();

    engine::Ref<engine::Text> text_;
    engine::Disposable follow_;
};
