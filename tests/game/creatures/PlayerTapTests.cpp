#include <algorithm>

#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/creatures/PlayerFixture.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

class PlayerTapTest : public PlayerFixture {
  protected:
    bool Has(const std::string& event) {
        std::vector<std::string> all = Events();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    size_t Count(const std::string& event) {
        std::vector<std::string> all = Events();
        return static_cast<size_t>(std::count(all.begin(), all.end(), event));
    }
};

}  // namespace

TEST_F(PlayerTapTest, ATapBreaksTheBlockUnderItAndCountsTheClick) {
    PlayOnFloor();
    BaseBlock* block = Place(1, 1, 1);
    TapWorld({1.2f, 0.9f});
    EXPECT_FALSE(block->active);
    EXPECT_TRUE(InPool(block->gameObject(), ePoolType::BaseBlock));
    EXPECT_EQ(DroppedIDs(), (std::vector<int>{1})) << "a block without a table drops itself";
    EXPECT_TRUE(Has("level_click_001"));
    EXPECT_FALSE(Has("page006"));
}

TEST_F(PlayerTapTest, InASandboxTheClickIsCountedAsSuch) {
    PlayOnFloor(true);
    Place(1, 1, 1);
    TapWorld({1.0f, 1.0f});
    EXPECT_TRUE(BlocksOf(1).empty());
    EXPECT_TRUE(Has("page006"));
    EXPECT_FALSE(Has("level_click_001"));
}

TEST_F(PlayerTapTest, ATapActsWhenTheNearestPointOfItsCellIsWithinReachWhereverItLands) {
    PlayOnFloor();
    // The reach (2) runs from the chest, one unit above the feet, to the nearest point of the
    // tapped cell; where on the cell the finger lands does not matter.
    struct Case {
        float playerX;
        Vector2 at;
        bool acts;
        const char* what;
    };
    const Case cases[] = {
        {0.0f, {0.0f, 3.45f}, true, "the cell over the head"},
        {0.0f, {0.6f, 4.4f}, false, "one up and over from that: its corner 2.05 away"},
        {0.0f, {2.45f, 1.45f}, true, "the far corner of a block beside the chest"},
        {0.0f, {2.4f, 3.4f}, true, "the far corner of a block up and over"},
        {0.0f, {-2.6f, 1.4f}, false, "three cells over"},
        {-0.19f, {2.0f, 3.0f}, true, "its corner 1.96 from the chest"},
        {-0.25f, {2.0f, 3.0f}, false, "its corner 2.02 from the chest"},
    };
    for (const Case& c : cases) {
        player->ReSetPoition({c.playerX, 0.5f, 0.0f});
        RunSeconds(0.3);
        Vector3 cell{std::nearbyint(c.at.x), std::nearbyint(c.at.y), 0.0f};
        BaseBlock* block = Place(1, cell.x, cell.y);
        TapWorld(c.at);
        EXPECT_EQ(!block->active, c.acts) << c.what;
        if (block->active) {
            block->BlockOnDestroy(false);
        }
    }
    // The same reach places into an empty cell.
    Hold(1, 2);
    TapWorld({-2.45f, 3.45f});
    TapWorld({-2.6f, 3.45f});
    ASSERT_EQ(BlocksOf(1).size(), 1u);
    EXPECT_EQ(BlocksOf(1).front()->gameObject()->position(), (Vector3{-2, 3, 0}));
}

TEST_F(PlayerTapTest, TheNewestFingerTapsWhileTheFirstHoldsTheJoystick) {
    PlayOnFloor();
    BaseBlock* near = Place(1, 1, 1);
    BaseBlock* other = Place(1, -1, 1);
    // The first finger goes down on the world near a block and stays: the joystick's.
    pointer->Touch(0, ScreenOf({-1.0f, 1.0f}), true);
    Frames(1);
    EXPECT_FALSE(other->active) << "a lone finger is a tap where it starts";
    other = Place(1, -1, 1);
    Frames(5);
    EXPECT_TRUE(other->active) << "a held finger taps once";

    TapWorld({1.0f, 1.0f}, 1);
    EXPECT_FALSE(near->active);
    EXPECT_TRUE(other->active);
    pointer->Lift(0);
    Frames(1);
}

TEST_F(PlayerTapTest, AMouseClickTapsTooButNotOverTheUi) {
    PlayOnFloor();
    BaseBlock* block = Place(1, 1, 1);
    pointer->Click(ScreenOf({1.0f, 1.0f}));
    Frames(1);
    EXPECT_FALSE(block->active);

    // A full-screen picture over the world takes every pointer.
    engine::GameObject* canvas = scene().Find("Canvas");
    engine::GameObject* cover = engine::CreateGameObject("Cover", canvas);
    auto* rect = cover->AddComponent<engine::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    cover->AddComponent<engine::Image>();
    Frames(1);
    block = Place(1, 1, 1);
    pointer->Click(ScreenOf({1.0f, 1.0f}));
    Frames(1);
    TapWorld({1.0f, 1.0f});
    EXPECT_TRUE(block->active);
    Hold(1, 3);
    TapWorld({-1.0f, 1.0f});
    EXPECT_EQ(CountOf(1), 3);
}

TEST_F(PlayerTapTest, BottomRockRefusesButTheTapStillCountsAndTheKeyBlockAdvancesTheGuide) {
    PlayOnFloor();
    TapWorld({0.0f, 0.2f});
    EXPECT_EQ(BlocksOf(11).size(), 13u) << "the floor stays";
    EXPECT_EQ(Count("level_click_001"), 1u);

    // A key block broken before the pick-up steps moves the guide to them, whether or not the
    // joystick was grabbed first (a player on the keys never grabs it); later steps stay.
    struct Case {
        int step;
        int after;
    };
    const Case cases[] = {{1, 3}, {2, 3}, {3, 3}, {4, 4}};
    int fingers = guideFingers;
    for (const Case& c : cases) {
        user->userData.guideComplete = false;
        user->userData.guideStep = c.step;
        Place(5, 1, 1);
        TapWorld({1.0f, 1.0f});
        EXPECT_EQ(user->userData.guideStep, c.after) << "from step " << c.step;
        fingers += c.after != c.step ? 1 : 0;
        EXPECT_EQ(guideFingers, fingers) << "from step " << c.step;
    }
    EXPECT_EQ(Count("level_click_001"), 5u);

    // Other blocks leave the guide alone.
    user->userData.guideStep = 2;
    Place(1, 1, 1);
    TapWorld({1.0f, 1.0f});
    EXPECT_EQ(user->userData.guideStep, 2);
    EXPECT_EQ(guideFingers, fingers);
}

TEST_F(PlayerTapTest, AnEmptyCellTakesTheSelectedBlockAtTheNearestWholeCell) {
    PlayOnFloor();
    Hold(1, 3);
    struct Case {
        Vector2 tap;
        Vector3 cell;
    };
    // Halves go to the even neighbour. The player stands under each tap: the view is centred
    // on it, so the tap's screen point turns back into exactly that world point.
    const Case cases[] = {
        {{1.3f, 3.2f}, {1, 3, 0}},
        {{2.5f, 3.2f}, {2, 3, 0}},
        {{3.5f, 3.2f}, {4, 3, 0}},
    };
    int left = 3;
    for (const Case& c : cases) {
        player->ReSetPoition({c.tap.x, 0.5f, 0.0f});
        Frames(2);
        ASSERT_FLOAT_EQ(launcher().mainCamera->gameObject()->position().x, c.tap.x);
        TapWorld(c.tap);
        --left;
        EXPECT_EQ(CountOf(1), left);
        auto placed = BlocksOf(1);
        ASSERT_EQ(placed.size(), static_cast<size_t>(3 - left));
        EXPECT_EQ(placed.back()->gameObject()->position(), c.cell) << c.tap.x;
    }
    EXPECT_FALSE(Has("page007")) << "placing is counted in sandboxes only";
    // The last one is used up; an empty slot places nothing.
    TapWorld({3.0f, 2.0f});
    EXPECT_EQ(BlocksOf(1).size(), 3u);
}

TEST_F(PlayerTapTest, OnlyPlaceableItemsArePlaced) {
    PlayOnFloor(true);
    for (int id : {101, 300, 5}) {
        Hold(id, 2);
        TapWorld({1.0f, 1.0f});
        EXPECT_EQ(CountOf(id), 2) << id;
    }
    EXPECT_FALSE(Has("page007"));
    EXPECT_EQ(world->childCount(), 13u);
}

TEST_F(PlayerTapTest, ABedLiesAwayFromThePlayerAndNeedsItsSecondCellFree) {
    PlayOnFloor(true);
    Hold(22, 3);
    TapWorld({1.0f, 1.0f});
    auto beds = BlocksOf(22);
    ASSERT_EQ(beds.size(), 1u);
    EXPECT_EQ(beds[0]->gameObject()->position(), (Vector3{1, 1, 0}));
    EXPECT_FLOAT_EQ(beds[0]->gameObject()->localScale().x, 1.0f);
    EXPECT_EQ(CountOf(22), 2);
    EXPECT_EQ(Count("page007"), 1u);

    // Above the player's own column the bed lies to the left, mirrored.
    TapWorld({0.0f, 2.0f});
    beds = BlocksOf(22);
    ASSERT_EQ(beds.size(), 2u);
    EXPECT_EQ(beds[1]->gameObject()->position(), (Vector3{0, 2, 0}));
    EXPECT_FLOAT_EQ(beds[1]->gameObject()->localScale().x, -1.0f);

    // The cell to the left of (-1, 1) is taken: nothing is placed, nothing is used.
    Place(1, -2, 1);
    TapWorld({-1.0f, 1.0f});
    EXPECT_EQ(BlocksOf(22).size(), 2u);
    EXPECT_EQ(CountOf(22), 1);
    EXPECT_EQ(Count("page007"), 3u) << "every attempt counts";
}
