// A picture with a count: one slot of the lucky wheel, or one entry of the reward window.
#pragma once

#include <string>

#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

class UI_TurntableItem : public engine::Component {
  public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> countText;

    // An empty sprite hides the picture. The count shows as "x<count>" only with `showCount` and
    // from 2 on: a single one goes without saying.
    void OnUpdateItem(const std::string& sprite, int count, bool showCount);
    // "x" and the count, or nothing for a count below 1.
    void ShowCount(int count);

    void Fields(engine::FieldVisitor& v) override;
};
