/*
 * Checks what happens when a structure is set into the world: its blocks take over cells, and its
 * creatures move out to the map manager's roots. Each test builds its structure with Copy and then
 * inspects the world after Init has run.
 */
#include "engine/Engine.hpp"
#include "game/world/BlockObject.hpp"
#include "game/world/WorldFixture.hpp"

using engine::GameObject;

namespace {

class StructureTest : public WorldFixture {
  protected:
    // The copy is moved before Init because Init clears the blocks that lie where the structure's
    // parts are; run earlier, it would look at the wrong cells.
    GameObject* Copy(const engine::Json& doc, engine::Vector3 at) {
        GameObject* go = scene().InstantiateDocument(doc, world);
        go->SetPosition(at);
        go->GetComponent<BlockObject>()->Init();
        return go;
    }
};

}  // namespace

TEST_F(StructureTest, ATreeGrowsOverTheDestroyableBlocksInItsCellsButNotOverRock) {
    // Grass and rock lie in the tree's own column, and the third block stands two columns away to
    // show that only covered cells are touched.
    BaseBlock* grass = Place(0, 5, 1);
    BaseBlock* rock = Place(11, 5, 2);
    BaseBlock* beside = Place(0, 7, 1);
    const engine::Json* doc = eng->templates().Document("templates/structures/Tree.json");
    ASSERT_NE(doc, nullptr);
    GameObject* tree = Copy(*doc, {5, 1, 0});

    EXPECT_FALSE(grass->active);
    EXPECT_TRUE(rock->active);
    EXPECT_TRUE(beside->active);
    // Grass that gives way to the tree leaves no item behind, unlike a block broken for its drop.
    EXPECT_TRUE(DroppedIDs().empty());
    ASSERT_GT(tree->childCount(), 0u);
    for (GameObject* part : tree->children()) {
        auto* block = part->GetComponent<BaseBlock>();
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->active);
        EXPECT_EQ(part->name(), "BaseBlock");
        EXPECT_EQ(block->spriteRenderer->sprite, "Block_" + std::to_string(block->itemID));
    }
    // Its blocks break like any others and go to the pool of their kind.
    auto* trunk = tree->GetChild(0)->GetComponent<BaseBlock>();
    EXPECT_TRUE(trunk->BlockOnDestroy(true));
    EXPECT_TRUE(InPool(trunk->gameObject(), ePoolType::BaseBlock));
}

TEST_F(StructureTest, CreaturesLeaveTheStructureForTheRootOfTheirKindUnderTheirPlainName) {
    engine::Json doc = {
        {"name", "Camp"},
        {"components", {{{"type", "BlockObject"}}}},
        {"children",
         {{{"template", "templates/pool/Block_TNT.json"},
           {"name", "Block_TNT 2"},
           {"position", {1, 0}},
           {"components", {{{"type", "Block_TNT"}, {"itemID", 25}}}}},
          {{"template", "templates/creatures/Shambler.json"}, {"name", "Enemy_Shambler 1"}},
          {{"template", "templates/creatures/Woolly.json"}, {"name", "Woolly 3"}}}}};
    GameObject* camp = Copy(doc, {2, 4, 0});
    MapManager* map = Manager<MapManager>();

    // Of the three children only the TNT stays. Names lose their number, so "Block_TNT 2" becomes
    // "Block_TNT".
    ASSERT_EQ(camp->childCount(), 1u);
    EXPECT_EQ(camp->GetChild(0)->name(), "Block_TNT");
    EXPECT_TRUE(camp->GetChild(0)->GetComponent<BaseBlock>()->active);
    GameObject* monster = map->monsterRoot->Find("Enemy_Shambler");
    ASSERT_NE(monster, nullptr);
    // The creature has no position of its own in the document, so it keeps the camp's height of 4
    // after changing parents.
    EXPECT_FLOAT_EQ(monster->position().y, 4.0f);
    EXPECT_FLOAT_EQ(monster->GetComponent<OrganismBase>()->CurrentHP(),
                    monster->GetComponent<OrganismBase>()->maxHP);
    EXPECT_NE(map->neutralRoot->Find("Woolly"), nullptr);
}
