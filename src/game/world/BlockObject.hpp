// The root of a ready-made structure (a tree, the contents of a random block). Once the template
// has been copied into the world, Init brings its parts to life in one pass: blocks and dropped
// items take their rows by their editor-set item ids, creatures move to the map manager's roots.
#pragma once

#include "engine/scene/Component.hpp"

class ItemService;
class MapManager;

class BlockObject : public engine::Component {
  public:
    ItemService* itemService = nullptr;
    engine::Ref<MapManager> mapManager;

    void Init();
};
