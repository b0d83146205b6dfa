// The real game started headless with a world root, the scene's player and its manager, and a
// stand-in for the HUD: the test raises the HUD's commands on the real bus and records what the
// player raises back. Fingers and the mouse are scripted per frame; taps aim at world points
// through the main camera, as a finger on the phone would.
#pragma once

#include <map>
#include <vector>

#include "engine/input/Input.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/world/WorldFixture.hpp"

// Fingers go down when queued and, unless held, lift the frame after; the mouse clicks the same
// way; keys are pressed for one frame.
class ScriptedPointer : public engine::InputSource {
  public:
    void Touch(int finger, engine::Vector2 screen, bool hold = false) {
        downs_.push_back({finger, screen, hold});
    }
    void Lift(int finger) { lifts_.push_back(finger); }
    void Click(engine::Vector2 screen) { clicks_.push_back(screen); }
    void Press(engine::KeyCode key) { keys_.Press(key); }

    void Poll(engine::InputState& state) override {
        for (int finger : lifts_) {
            if (engine::Touch* t = state.FindTouch(finger)) {
                state.EndTouch(finger, t->position);
            }
        }
        lifts_.clear();
        state.ReleaseMouse(0);
        keys_.Poll(state);
        for (const Down& d : downs_) {
            state.BeginTouch(d.finger, d.screen);
            if (!d.hold) {
                lifts_.push_back(d.finger);
            }
        }
        downs_.clear();
        if (!clicks_.empty()) {
            state.mousePosition = clicks_.front();
            state.PressMouse(0);
            clicks_.erase(clicks_.begin());
        }
    }

  private:
    struct Down {
        int finger;
        engine::Vector2 screen;
        bool hold;
    };
    std::vector<Down> downs_;
    std::vector<int> lifts_;
    std::vector<engine::Vector2> clicks_;
    ScriptedKeys keys_;
};

class PlayerFixture : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        pointer = new ScriptedPointer();
        eng->SetInputSource(std::unique_ptr<engine::InputSource>(pointer));
        keys = nullptr;
        game = Service<GameService>();
        user = Service<UserDataService>();
        manager = Manager<PlayerManager>();
        ASSERT_NE(manager, nullptr);
        player = manager->GetPlayer();
        ASSERT_NE(player, nullptr);
    }
    void BeforeSceneLoads() override { ListenLikeTheHud(); }

    // Takes the HUD's end of the bus, so the test sees what the player raises.
    void ListenLikeTheHud() {
        GlobalEvent& bus = *GlobalEvent::Ins();
        bus.AddEvent<float>(
            eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow,
            [this](float f) { hpShown.push_back(f); }, false);
        bus.AddEvent<bool>(
            eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive,
            [this](bool b) { sleepButton.push_back(b); }, false);
        bus.AddEvent<bool>(
            eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive,
            [this](bool b) { tntButton.push_back(b); }, false);
        bus.AddEvent(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger, [this] { ++guideFingers; });
    }

    void Raise(eGlobalEvent e) { GlobalEvent::Ins()->ExecutionEvent(e); }
    void Move(engine::Vector2 direction) {
        GlobalEvent::Ins()->ExecutionEvent<engine::Vector2>(eGlobalEvent::PlayerMove, direction);
    }

    // A game of that mode, the player standing at `feet` on the world as it is.
    void Play(bool sandBox, engine::Vector3 feet = {0.0f, 0.5f, 0.0f}) {
        // A player who has seen each mode's first help: nothing covers the world.
        user->userData.levelModeGuideComplete = true;
        user->userData.sandBoxGuidComplete = true;
        game->GameProcessing(sandBox);
        Manager<UIManager>()->CloseWindows<UI_Menu>();
        player->ReSetPoition(feet);
    }
    // Bottom rock from -6 to 6 with its top at y 0.5, and a game standing on it.
    void PlayOnFloor(bool sandBox = false, engine::Vector3 feet = {0.0f, 0.5f, 0.0f}) {
        Floor(-6, 6);
        Play(sandBox, feet);
        RunSeconds(0.3);
    }

    engine::Vector2 ScreenOf(engine::Vector2 world) {
        return launcher().mainCamera->WorldToScreenPoint(world);
    }
    // One finger tapping the world point, seen by the game in the next frame.
    void TapWorld(engine::Vector2 world, int finger = 0) {
        pointer->Touch(finger, ScreenOf(world));
        Frames(1);
    }

    // Slot 0 of the item bar holds `count` of `id` and is selected.
    void Hold(int id, int count = 1) {
        user->CurrentModeItemData()[0] = ItemData{id, count};
        user->SetCurrentSelectItemID(0);
    }
    int CountOf(int id) {
        int n = 0;
        for (const ItemData& slot : user->CurrentModeItemData()) {
            n += slot.id == id ? slot.count : 0;
        }
        return n;
    }
    std::string AnimState() { return player->roleAnimator->currentStateName(); }
    // The blocks of item `id` in the world, by position.
    std::vector<BaseBlock*> BlocksOf(int id) {
        std::vector<BaseBlock*> out;
        for (engine::GameObject* child : world->children()) {
            BaseBlock* block = child->GetComponent<BaseBlock>();
            if (block && block->active && block->itemID == id) {
                out.push_back(block);
            }
        }
        return out;
    }

    ScriptedPointer* pointer = nullptr;
    GameService* game = nullptr;
    UserDataService* user = nullptr;
    PlayerManager* manager = nullptr;
    Player* player = nullptr;
    std::vector<float> hpShown;
    std::vector<bool> sleepButton;
    std::vector<bool> tntButton;
    int guideFingers = 0;
};
