/*
 * Puts the player through a skin change, death, reset, rebirth, return to the menu and slow
 * starvation, and checks what the manager leaves behind. Control enters through the manager, the
 * map service or the game state, and the results are read from the player, the camera and the
 * records of shown HP and logged events. Positions after a reset are compared exactly and straight
 * after the call, so a reset has to move the player at once. The drain tests lean on simulated
 * time, and their durations are picked to hold whatever the phase of the one-second beat.
 */
#include <algorithm>

#include "engine/animation/Animator.hpp"
#include "game/creatures/PlayerFixture.hpp"
#include "game/data/SkinServices.hpp"
#include "game/world/MapService.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

class PlayerManagerTest : public PlayerFixture {
  protected:
    Vector2 CameraAt() { return launcher().mainCamera->gameObject()->position().xy(); }
};

}  // namespace

TEST_F(PlayerManagerTest, ThePlayerWearsTheCurrentSkinAndChangesIt) {
    SkinServices* skins = Service<SkinServices>();
    engine::GameObject* root = player->gameObject()->Find("Root");
    ASSERT_NE(root, nullptr);
    engine::GameObject* first = skins->GetSkinInstances()[0].Get();
    // Asserted rather than expected, since GetChild(0) below needs a child to return.
    ASSERT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->GetChild(0), first);
    EXPECT_EQ(first->localPosition(), (Vector3{}));
    EXPECT_EQ(first->localScale(), (Vector3{0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(player->roleAnimator.Get(), first->GetComponent<engine::Animator>());
    EXPECT_FLOAT_EQ(player->roleAnimator->speed, 1.0f);
    EXPECT_EQ(player->playerWeaponSprite->gameObject(), first->Find("sword"));

    user->userData.currentSkin = 3;
    manager->UpdatePlayerSkin();
    engine::GameObject* worn = skins->GetSkinInstances()[3].Get();
    ASSERT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->GetChild(0), worn);
    // The old figure goes back under the skin root instead of being destroyed, which is why
    // `first` can still be read here.
    EXPECT_EQ(first->parent(), skins->skinRoot.Get());
    EXPECT_EQ(player->roleAnimator.Get(), worn->GetComponent<engine::Animator>());
    EXPECT_EQ(player->playerWeaponSprite->gameObject(), worn->Find("sword"));

    // The new figure is the one that moves.
    PlayOnFloor();
    Move({1.0f, 0.0f});
    Frames(2);
    EXPECT_EQ(worn->GetComponent<engine::Animator>()->currentStateName(), "move");
    EXPECT_EQ(worn->Find("body")->GetComponent<engine::SpriteRenderer>()->sprite.rfind(
                  "Skin_03_Grimwald_move", 0),
              0u);
}

TEST_F(PlayerManagerTest, StartAndSavePointsBringThePlayerBackToLifeThereWithTheCamera) {
    MapService* maps = Service<MapService>();
    PlayOnFloor(true);
    // One hit of the full HP kills, so the resets below start from a dead player.
    player->OnDamage(player->maxHP, {}, 0.0f);
    ASSERT_TRUE(player->isDead);

    // No saved world: the save point is the origin.
    manager->ReSetPlayerToSandBoxSavePoint();
    EXPECT_FALSE(player->isDead);
    EXPECT_FLOAT_EQ(player->currentHP, player->maxHP);
    EXPECT_EQ(player->gameObject()->position(), (Vector3{}));
    EXPECT_EQ(CameraAt(), (Vector2{}));

    player->ReSetPoition({3.0f, 4.0f, 0.0f});
    EXPECT_EQ(CameraAt(), (Vector2{3.0f, 4.0f}));
    // The save records where the player stands, (3, 4). The move to (-2, 0.5) after it makes the
    // return visible.
    maps->SaveMapData(world, nullptr, nullptr);
    player->ReSetPoition({-2.0f, 0.5f, 0.0f});
    manager->ReSetPlayerToSandBoxSavePoint();
    EXPECT_EQ(player->gameObject()->position(), (Vector3{3.0f, 4.0f, 0.0f}));

    manager->ReSetPlayerToStartPoint();
    EXPECT_EQ(player->gameObject()->position(), (Vector3{}));
    EXPECT_EQ(CameraAt(), (Vector2{}));
    // HP is shown as a fraction of the maximum, so 1.0 is full health.
    EXPECT_EQ(hpShown.back(), 1.0f);
}

TEST_F(PlayerManagerTest, RebirthReturnsToTheLastSleepOrElseOntoTheGroundOfTheOriginColumn) {
    MapService* maps = Service<MapService>();
    PlayOnFloor(true);
    maps->SaveMapData(world, nullptr, nullptr);
    // The point lies two cells off the origin, so a rebirth that ignored it would land visibly
    // elsewhere.
    maps->SavePlayerResetPoint({2.0f, 0.5f, 0.0f});

    // Lost by falling: the world stays, and with it the point of the last sleep.
    game->GameFinished(false);
    manager->PlayerRebirth();
    EXPECT_EQ(player->gameObject()->position(), (Vector3{2.0f, 0.5f, 0.0f}));
    EXPECT_EQ(Events().back(), "AD_SandBoxRevive");

    // A death forgets the saved world, but the bed still stands in the world the rebirth resumes.
    game->GameProcessing(true);
    player->OnDamage(player->maxHP, {}, 0.0f);
    EXPECT_FALSE(maps->HasMapData());
    manager->PlayerRebirth();
    EXPECT_FALSE(player->isDead);
    EXPECT_EQ(player->gameObject()->position(), (Vector3{2.0f, 0.5f, 0.0f}));

    // A record without a sleep: not the origin, inside the floor, but on top of it.
    maps->DeleteMapData();
    player->OnDamage(player->maxHP, {}, 0.0f);
    manager->PlayerRebirth();
    // The floor cell is centred on y 0 and its top is at 0.5, so y 1 is the cell above it.
    EXPECT_EQ(player->gameObject()->position(), (Vector3{0.0f, 1.0f, 0.0f}));
    std::vector<std::string> events = Events();
    // One event for each of the three rebirths, wherever the player came back.
    EXPECT_EQ(std::count(events.begin(), events.end(), "AD_SandBoxRevive"), 3);
}

TEST_F(PlayerManagerTest, BackAtTheMenuThePlayerIsHomeAliveAndStill) {
    PlayOnFloor(false, {4.0f, 0.5f, 0.0f});
    player->OnDamage(player->maxHP, {}, 0.0f);
    manager->SetPlayerState(true);
    game->GameNotStarted();
    EXPECT_FALSE(player->isDead);
    EXPECT_EQ(player->gameObject()->position(), (Vector3{}));
    // Gravity does not move a kinematic body, so the position can still be exactly the origin a
    // second later.
    EXPECT_EQ(player->body->bodyType(), engine::RigidbodyType2D::Kinematic);
    RunSeconds(1.0);
    EXPECT_EQ(player->gameObject()->position(), (Vector3{}));
    EXPECT_TRUE(manager->PlayerInWorkbench()) << "the workbench flag follows triggers only";
}

TEST_F(PlayerManagerTest, TheSurvivalDrainHitsEveryFiveSecondsOfARunningGame) {
    Floor(-6, 6);
    RunSeconds(2.3);  // the drain's one-second beat keeps its own phase
    Play(false);
    // 3.9 seconds hold at most four beats, one short of the five that make a hit. The 1.1 seconds
    // after them complete five seconds and bring the first loss, 20 to 19.
    RunSeconds(3.9);
    EXPECT_FLOAT_EQ(player->currentHP, 20.0f) << "the count starts with the game";
    RunSeconds(1.1);
    EXPECT_FLOAT_EQ(player->currentHP, 19.0f);
    RunSeconds(5.0);
    EXPECT_FLOAT_EQ(player->currentHP, 18.0f);
    EXPECT_EQ(player->gameObject()->position().x, 0.0f) << "no knock-back";

    // Food offsets it.
    Hold(300);
    Raise(eGlobalEvent::PlayerEdibleItem);
    EXPECT_FLOAT_EQ(player->currentHP, 20.0f);

    // The pause holds the count.
    engine::Time::SetTimeScale(0.0f);
    // Unpaused, 20 seconds would cost four hits.
    RunSeconds(20.0);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(player->currentHP, 20.0f);

    // A finished game drains nothing, and a restart counts from 0 again.
    RunSeconds(3.0);
    // The three seconds before this left at least three beats on the count. Had they been kept,
    // the three or more beats in the 3.9 seconds after the restart would reach five and cost a
    // hit.
    game->GameFinished(true);
    RunSeconds(10.0);
    EXPECT_FLOAT_EQ(player->currentHP, 20.0f);
    Play(false);
    RunSeconds(3.9);
    EXPECT_FLOAT_EQ(player->currentHP, 20.0f);
    RunSeconds(1.2);
    EXPECT_FLOAT_EQ(player->currentHP, 19.0f);
}

TEST_F(PlayerManagerTest, TheDrainAloneKillsAPlayerWhoNeverEats) {
    // Five hits of 4 use up the 20 HP, and 5.5 seconds hold at least five one-second beats. Death
    // by hunger ends the game as a loss, like any other death.
    manager->surviveDamage = 4.0f;
    manager->surviveDamageInterval = 1.0f;
    PlayOnFloor();
    RunSeconds(5.5);
    EXPECT_TRUE(player->isDead);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_FALSE(game->isWin);
    EXPECT_FLOAT_EQ(hpShown.back(), 0.0f);
}
