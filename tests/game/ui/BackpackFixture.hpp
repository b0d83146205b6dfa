// The real game started headless with a world root and ground under the player, a game
// running in the mode the test asks for, and the backpack opened through the window manager
// (the HUD's button does no more). Touches are played as scripts at the screen centres of the
// window's controls; the HUD's bar is stood in for by a recorder on the bus.
#pragma once

#include <string>

#include "app/AppScriptHost.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_GiftMenu.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/world/WorldFixture.hpp"
#include "support/PlayScript.hpp"

class BackpackFixture : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        GroundUnderPlayer();
        game = Service<GameService>();
        user = Service<UserDataService>();
        ui = Manager<UIManager>();
        players = Manager<PlayerManager>();
        packer = ui->GetWindows<UI_Packer>();
        gifts = ui->GetWindows<UI_GiftMenu>();
        ASSERT_NE(packer, nullptr);
        ASSERT_NE(gifts, nullptr);
        GlobalEvent& bus = *GlobalEvent::Ins();
        bus.AddEvent<int>(
            eGlobalEvent::UI_GameProcessing_UpdateItem,
            [this](int id) { barUpdates.push_back(id); }, true);
    }

    // A game of the mode with an empty inventory, the backpack open on it.
    void OpenBackpack(bool sandbox) {
        // Each mode's first help has been seen and the menu is left: nothing else is on top.
        user->userData.levelModeGuideComplete = true;
        user->userData.sandBoxGuidComplete = true;
        game->GameProcessing(sandbox);
        ui->CloseWindows<UI_Menu>();
        for (ItemData& slot : Slots()) {
            slot.SetDataEmpty();
        }
        ui->OpenWindows<UI_Packer>();
        Frames(1);
    }
    std::vector<ItemData>& Slots() { return user->CurrentModeItemData(); }
    void Give(int slot, int id, int count) {
        Slots()[slot] = ItemData{id, count};
        packer->UpdateItems();
    }

    static engine::Vector2 CentreOf(const engine::Component* c) {
        return c->gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
    }
    static std::string At(engine::Vector2 p) {
        return std::to_string(p.x) + " " + std::to_string(p.y);
    }
    // The weapon the player holds: the sprite shown in its hand, or empty.
    std::string HeldWeapon() const {
        engine::SpriteRenderer* weapon = players->GetPlayer()->playerWeaponSprite.Get();
        return weapon && weapon->gameObject()->activeInHierarchy() ? weapon->sprite : "";
    }
    void Play(const std::string& script) { ASSERT_EQ(PlayScript(*eng, host, script), ""); }
    void Tap(const engine::Component* c) {
        Play("touch down 0 " + At(CentreOf(c)) + "\nwait 1\ntouch up 0 " + At(CentreOf(c)) +
             "\nwait 1\n");
    }
    // One finger pressed at `from`, slid to `to` and lifted there.
    void Drag(engine::Vector2 from, engine::Vector2 to) {
        engine::Vector2 mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        Play("touch down 0 " + At(from) + "\nwait 1\ntouch move 0 " + At(mid) +
             "\nwait 1\ntouch move 0 " + At(to) + "\nwait 1\ntouch up 0 " + At(to) + "\nwait 1\n");
    }

    GameService* game = nullptr;
    UserDataService* user = nullptr;
    UIManager* ui = nullptr;
    PlayerManager* players = nullptr;
    UI_Packer* packer = nullptr;
    UI_GiftMenu* gifts = nullptr;
    AppScriptHost host;
    std::vector<int> barUpdates;
};
