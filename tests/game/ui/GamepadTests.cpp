// The game with a gamepad alone, through the real game and scripted pad input: the focus moves
// between a window's buttons and A presses them, the play field takes the stick and the
// buttons, and every window in front keeps them from the player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/AppScriptHost.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_GamePause.hpp"
#include "game/ui/UI_GameProcessing.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/ui/UI_SkinMenu.hpp"
#include "game/ui/WorldPointer.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

namespace {

class GamepadTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
    }
    void Play(const std::string& script) { ASSERT_EQ(PlayScript(*eng, host, script), ""); }
    template <class T>
    T* Window() {
        return Manager<UIManager>()->GetWindows<T>();
    }
    // The name of the button the pad's focus is on, or empty.
    std::string Focused() {
        engine::Button* b = engine::UINavigation::current()->selected();
        return b ? b->gameObject()->name() : "";
    }
    Player& player() { return *Manager<PlayerManager>()->GetPlayer(); }
    engine::Vector3 PlayerAt() { return player().gameObject()->position(); }

    AppScriptHost host;
};

}  // namespace

TEST_F(GamepadTest, TheFocusWalksTheMenuAndAPressesTheFocusedButton) {
    Play("pad press down\nwait 1\n");
    EXPECT_EQ(Focused(), "StartButton") << "the first push only shows where the focus is";
    Play("pad press down\nwait 1\n");
    EXPECT_EQ(Focused(), "SandBoxButton");
    // The load button cannot be used without a saved world, so the focus passes it by.
    Play("pad press down\nwait 1\n");
    EXPECT_EQ(Focused(), "HelpButton");
    Play("pad press right\nwait 1\n");
    EXPECT_EQ(Focused(), "TurntableButton");
    Play("pad press left\nwait 1\npad press left\nwait 1\n");
    EXPECT_EQ(Focused(), "SkinMenuButton");
    Play("pad press a\nwait 2\n");
    ASSERT_TRUE(Window<UI_SkinMenu>()->isOpening);
    EXPECT_EQ(Focused(), "") << "a new window starts without a focus";
    Play("pad press b\nwait 1\n");
    EXPECT_FALSE(Window<UI_SkinMenu>()->isOpening);
    EXPECT_TRUE(Window<UI_Menu>()->isOpening);
    // A touch hides the focus again.
    Play("pad press down\nwait 1\n");
    EXPECT_NE(Focused(), "");
    Play("touch down 0 5 5\nwait 1\ntouch up 0 5 5\nwait 1\n");
    EXPECT_EQ(Focused(), "");
}

TEST_F(GamepadTest, APadAloneStartsALevelAndPlaysIt) {
    // A fresh player: the first level shows its help, which B closes.
    Play("pad press a\nwait 1\npad press a\nwait 5\n");
    ASSERT_TRUE(Service<GameService>()->IsProcessing());
    ASSERT_TRUE(Window<UI_GameProcessing>()->isOpening);
    Play("pad press b\nwait 2\n");
    ASSERT_EQ(Manager<UIManager>()->openHelpHnadle.Get(), nullptr);
    Play("wait 60\n");  // the player lands

    engine::Vector3 start = PlayerAt();
    Play("pad stick 1 0\nwait 30\npad stick 0 0\nwait 5\n");
    EXPECT_GT(PlayerAt().x, start.x + 0.5f) << "the stick walks the player";

    float ground = PlayerAt().y;
    float highest = ground;
    Play("pad press a\nwait 1\n");
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        highest = std::max(highest, PlayerAt().y);
    }
    EXPECT_GT(highest, ground + 0.5f) << "A jumps";

    Play("pad press x\nwait 1\n");
    EXPECT_GT(player().attackCDTime, 0.0f) << "X attacks";

    Play("pad press rb\nwait 1\npad press rb\nwait 1\n");
    EXPECT_EQ(Service<UserDataService>()->GetCurrentSelectID(), 2);
    Play("pad press lb\nwait 1\npad press lb\nwait 1\npad press lb\nwait 1\n");
    EXPECT_EQ(Service<UserDataService>()->GetCurrentSelectID(), 6) << "round the bar's start";

    // Y opens the backpack, which keeps the stick and the buttons from the player.
    Play("pad press y\nwait 1\n");
    ASSERT_TRUE(Window<UI_Packer>()->isOpening);
    engine::Vector3 before = PlayerAt();
    Play("pad stick -1 0\nwait 30\npad press x\nwait 1\npad stick 0 0\nwait 1\n");
    EXPECT_NEAR(PlayerAt().x, before.x, 0.05f);
    // Y again closes the backpack it opened; so does B.
    Play("pad press y\nwait 1\n");
    EXPECT_FALSE(Window<UI_Packer>()->isOpening);
    Play("pad press y\nwait 1\npad press b\nwait 1\n");
    EXPECT_FALSE(Window<UI_Packer>()->isOpening);

    // Start pauses, and on the pause panel continues.
    Play("pad press start\nwait 1\n");
    ASSERT_TRUE(Window<UI_GamePause>()->isOpening);
    Play("pad press a\nwait 1\n");
    EXPECT_EQ(Focused(), "ContinueButton");
    Play("pad press a\nwait 1\n");
    EXPECT_FALSE(Window<UI_GamePause>()->isOpening);
    EXPECT_EQ(eng->timeScale(), 1.0f);
    EXPECT_TRUE(Service<GameService>()->IsProcessing());
}

TEST_F(GamepadTest, TheRightStickAimsATargetInReachAndTheTriggerTapsIt) {
    Play("pad press a\nwait 1\npad press a\nwait 5\npad press b\nwait 60\n");
    ASSERT_TRUE(Window<UI_GameProcessing>()->isOpening);
    engine::GameObject* frame = scene().Find("Main/Canvas/UI_GameProcessing/WorldTarget");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->activeSelf()) << "the pad was used: the target shows";

    // Pushed all the way in any direction, the target stays in reach and on the stick's side.
    for (float degrees = 0.0f; degrees < 360.0f; degrees += 45.0f) {
        SCOPED_TRACE(degrees);
        float radians = degrees * 3.14159265f / 180.0f;
        engine::Vector2 aim{std::cos(radians), std::sin(radians)};
        engine::Vector2 cell = WorldPointer::AimedCell(player(), aim);
        EXPECT_TRUE(player().InTapReach(cell)) << cell.x << ", " << cell.y;
        engine::Vector2 offset = cell - player().TapReachCentre();
        EXPECT_GT(offset.x * aim.x + offset.y * aim.y, 0.5f) << cell.x << ", " << cell.y;
    }

    // The stick pushed towards a block beside the feet aims at that block, however far it is
    // pushed, and not at the empty cell above it.
    engine::Vector3 feet = PlayerAt();
    engine::Vector2 beside{std::round(feet.x) + 1.0f, std::round(feet.y + 0.5f)};
    engine::GameObject* wall = scene().CreateGameObject("Wall");
    wall->SetLayer(engine::Layers::NameToLayer("Ground"));
    wall->SetPosition(engine::Vector3::From(beside));
    wall->AddComponent<engine::BoxCollider2D>();
    Frames(1);
    for (float push : {0.5f, 1.0f}) {
        EXPECT_EQ(WorldPointer::AimedCell(player(), {push, 0.0f}), beside) << push;
    }
    engine::Destroy(wall);
    Frames(1);
    EXPECT_EQ(WorldPointer::AimedCell(player(), {1.0f, 0.0f}),
              (engine::Vector2{beside.x + 1.0f, beside.y}))
        << "without the block, pushed all the way the stick reaches on to the far cell";

    // Straight down, the trigger breaks the block under the feet, as a tap there would.
    engine::Vector2 below = WorldPointer::AimedCell(player(), {0.0f, -1.0f});
    uint32_t blocks = static_cast<uint32_t>(player().blockLayer);
    ASSERT_NE(engine::Physics2D::OverlapPoint(below, blocks), nullptr);
    Play("pad stick right 0 -1\nwait 1\npad press rt\nwait 2\npad stick right 0 0\nwait 1\n");
    EXPECT_EQ(engine::Physics2D::OverlapPoint(below, blocks), nullptr);

    // A touch hands the world back to the fingers; the target goes until the pad is used again.
    Play("touch down 0 5 5\nwait 1\ntouch up 0 5 5\nwait 1\n");
    EXPECT_FALSE(frame->activeSelf());
    Play("pad press rb\nwait 1\n");
    EXPECT_TRUE(frame->activeSelf());
    // Behind the pause panel there is no target and the trigger taps nothing.
    Play("pad press start\nwait 1\n");
    EXPECT_FALSE(frame->activeSelf());
}
