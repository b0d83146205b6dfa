/*
 * Tests what the player does with items and with the blocks it stands beside: eating, sleeping,
 * lighting TNT, using a workbench, picking things up and showing the held weapon. Blocks act
 * through physics contact, so a test places one, moves the player into or out of reach and lets a
 * little time pass before it reads the result. Buttons offered to the HUD are kept as a growing
 * list of true and false, which shows each change in order. Held items are written straight into
 * slot 0, and commands go over the event bus.
 */
#include <cmath>

#include "game/creatures/PlayerFixture.hpp"
#include "game/world/Block_TNT.hpp"

using engine::Vector3;

namespace {

class PlayerItemTest : public PlayerFixture {
  protected:
    // Walks the player there at once and lets physics report the contacts.
    void StepTo(float x) {
        player->ReSetPoition({x, 0.5f, 0.0f});
        // Moving the player alone reports no contact; the physics steps in this time do.
        RunSeconds(0.1);
    }
    engine::GameObject* Sword() { return player->playerWeaponSprite->gameObject(); }
};

}  // namespace

TEST_F(PlayerItemTest, FoodHealsUpToFullAndIsUsedUp) {
    PlayOnFloor();
    player->OnDamage(10.0f, {}, 0.0f);
    hpShown.clear();
    Hold(300, 2);  // heals 4
    Raise(eGlobalEvent::PlayerEdibleItem);
    // Full health is 20: 10 lost leaves 10, the food adds 4, and 14 of 20 is the 0.7 shown.
    EXPECT_FLOAT_EQ(player->currentHP, 14.0f);
    EXPECT_EQ(hpShown, (std::vector<float>{0.7f}));
    EXPECT_EQ(CountOf(300), 1);

    // One point below full, so 4 more would overshoot: health stops at the maximum and the food is
    // used up all the same.
    player->currentHP = player->maxHP - 1.0f;
    Raise(eGlobalEvent::PlayerEdibleItem);
    EXPECT_FLOAT_EQ(player->currentHP, player->maxHP);
    EXPECT_EQ(CountOf(300), 0);
    EXPECT_EQ(user->GetCurrentSelectItemData().HasData(), false);

    // Nothing in the hand, or something that cannot be used: nothing happens.
    hpShown.clear();
    Raise(eGlobalEvent::PlayerEdibleItem);
    Hold(1, 2);
    Raise(eGlobalEvent::PlayerEdibleItem);
    // An item that cannot be eaten must not be used up either.
    EXPECT_EQ(CountOf(1), 2);
    EXPECT_TRUE(hpShown.empty());
}

TEST_F(PlayerItemTest, ABedOffersSleepAndTheSleeperLiesAgainstItsFacing) {
    PlayOnFloor(false, {-3.0f, 0.5f, 0.0f});
    BaseBlock* bed = Place(22, 1, 1);
    engine::GameObject* go = bed->gameObject();
    // A negative x scale turns the bed to the left, so it covers cells 0 and 1 with its middle at
    // 0.5; turned right it covers 1 and 2 with its middle at 1.5. It is set before the player
    // steps up, as the player takes these values on contact.
    go->SetLocalScale({-1.0f, go->localScale().y, go->localScale().z});
    StepTo(1.0f);
    EXPECT_EQ(sleepButton, (std::vector<bool>{true}));
    EXPECT_TRUE(player->inBedRange);
    EXPECT_EQ(player->bedPosition, (Vector3{0.5f, 1.0f, 0.0f})) << "between its two cells";
    EXPECT_FLOAT_EQ(player->bedDirction, -1.0f);

    Raise(eGlobalEvent::PlayerSleep);
    EXPECT_TRUE(player->sleeping);
    EXPECT_EQ(AnimState(), "sleep");
    // Half a unit above the bed position, and at once, without a frame in between.
    EXPECT_EQ(player->gameObject()->position(), (Vector3{0.5f, 1.5f, 0.0f}));
    EXPECT_GT(player->root->localScale().x, 0.0f) << "a bed facing left: the sleeper faces right";
    RunSeconds(1.0);
    EXPECT_TRUE(player->sleeping);

    // The same event gets the sleeper up again.
    Raise(eGlobalEvent::PlayerSleep);
    EXPECT_FALSE(player->sleeping);
    EXPECT_EQ(AnimState(), "idle");

    // A bed facing right lays the sleeper facing left; walking off ends the sleep.
    go->SetLocalScale({1.0f, go->localScale().y, go->localScale().z});
    // Stepping away and back makes a new contact, through which the player picks up the bed's
    // changed direction and middle.
    StepTo(-3.0f);
    EXPECT_EQ(sleepButton, (std::vector<bool>{true, false}));
    StepTo(1.0f);
    EXPECT_EQ(player->bedPosition, (Vector3{1.5f, 1.0f, 0.0f}));
    Raise(eGlobalEvent::PlayerSleep);
    EXPECT_LT(player->root->localScale().x, 0.0f);
    // Checked without a frame passing: the move command itself ends the sleep and starts the
    // walking animation.
    Move({1.0f, 0.0f});
    EXPECT_FALSE(player->sleeping);
    EXPECT_EQ(AnimState(), "move");
}

TEST_F(PlayerItemTest, LeavingTheBedRangeGetsTheSleeperUp) {
    PlayOnFloor(false, {-3.0f, 0.5f, 0.0f});
    BaseBlock* bed = Place(22, 1, 1);
    StepTo(1.0f);
    Raise(eGlobalEvent::PlayerSleep);
    ASSERT_TRUE(player->sleeping);
    // Breaking the bed from under the sleeper ends the contact.
    bed->BlockOnDestroy(false);
    // The player learns of the missing bed when physics ends the contact, not from the break
    // itself.
    RunSeconds(0.1);
    EXPECT_FALSE(player->inBedRange);
    EXPECT_FALSE(player->sleeping);
    EXPECT_EQ(AnimState(), "idle");
    EXPECT_EQ(sleepButton, (std::vector<bool>{true, false}));
}

TEST_F(PlayerItemTest, StandingByTNTOffersTheFuseAndOnlyThatBlockIsLit) {
    PlayOnFloor(false, {-3.0f, 0.5f, 0.0f});
    auto* tnt = Place<Block_TNT>(25, 1, 1);
    // The player still stands at -3 and has touched no TNT, so the command has nothing to light.
    Raise(eGlobalEvent::PlayerIgniteTNT);
    EXPECT_FALSE(tnt->isIgnite) << "out of reach";

    StepTo(1.0f);
    EXPECT_EQ(tntButton, (std::vector<bool>{true}));
    EXPECT_EQ(player->block_TNT.Get(), tnt);
    StepTo(-3.0f);
    EXPECT_EQ(tntButton, (std::vector<bool>{true, false}));
    // Having been in reach once is not enough; leaving must also make the player let go of the
    // block.
    Raise(eGlobalEvent::PlayerIgniteTNT);
    EXPECT_FALSE(tnt->isIgnite);

    StepTo(1.0f);
    Raise(eGlobalEvent::PlayerIgniteTNT);
    EXPECT_TRUE(tnt->isIgnite);
}

TEST_F(PlayerItemTest, TheManagerKnowsWhileThePlayerStandsAtAWorkbench) {
    PlayOnFloor(false, {-3.0f, 0.5f, 0.0f});
    Place(201, 1, 1);
    EXPECT_FALSE(manager->PlayerInWorkbench());
    StepTo(1.0f);
    EXPECT_TRUE(manager->PlayerInWorkbench());
    StepTo(-3.0f);
    EXPECT_FALSE(manager->PlayerInWorkbench());
}

TEST_F(PlayerItemTest, TouchedItemsArePickedUpAndGoldIsCounted) {
    PlayOnFloor();
    int gold = user->GetGold();
    Drop(401, {0.0f, 1.0f, 0.0f});
    Drop(4, {0.0f, 1.0f, 0.0f});
    RunSeconds(1.0);
    // Gold, item 401, raises the gold count, while item 4 goes into the inventory.
    EXPECT_EQ(user->GetGold(), gold + 1);
    EXPECT_EQ(CountOf(4), 1);
    EXPECT_TRUE(DroppedIDs().empty());
}

TEST_F(PlayerItemTest, AFullInventoryLeavesTheItemLying) {
    PlayOnFloor();
    // Taken by reference, so the loop fills the real slots; a copy would leave the inventory
    // empty.
    for (ItemData& slot : user->CurrentModeItemData()) {
        slot = ItemData{101, 1};  // weapons do not stack
    }
    // A different weapon from the ones in the slots, so a count of 0 shows clearly that it was not
    // taken.
    Drop(102, {0.0f, 1.0f, 0.0f});
    RunSeconds(1.0);
    EXPECT_EQ(DroppedIDs(), (std::vector<int>{102}));
    EXPECT_EQ(CountOf(102), 0);
}

TEST_F(PlayerItemTest, AWeaponPickedUpInTheGuideCompletesIt) {
    PlayOnFloor();
    user->userData.guideComplete = false;
    user->userData.guideStep = 3;
    Drop(101, {0.0f, 1.0f, 0.0f});
    RunSeconds(1.0);
    EXPECT_EQ(CountOf(101), 1);
    // The pick-up moves the guide from step 3 to 5, completes it and raises one finger update.
    EXPECT_EQ(user->userData.guideStep, 5);
    EXPECT_TRUE(user->userData.guideComplete);
    EXPECT_EQ(guideFingers, 1);

    // Outside the guide's pick-up steps a weapon changes nothing there.
    user->userData.guideComplete = false;
    // The guide is open again but at step 2, so the weapon is picked up as usual and the finger
    // count stays at 1.
    user->userData.guideStep = 2;
    Drop(102, {0.0f, 1.0f, 0.0f});
    RunSeconds(1.0);
    EXPECT_EQ(CountOf(102), 1);
    EXPECT_EQ(user->userData.guideStep, 2);
    EXPECT_EQ(guideFingers, 1);
}

TEST_F(PlayerItemTest, TheSwordShowsTheSelectedWeaponOnly) {
    PlayOnFloor();
    ASSERT_TRUE(player->playerWeaponSprite);
    Hold(102);
    // Writing the slot does not touch the sprite; this event makes the player look at its hand
    // again.
    Raise(eGlobalEvent::CheckPlayerWeapon);
    EXPECT_TRUE(Sword()->activeSelf());
    EXPECT_EQ(player->playerWeaponSprite->sprite, items->GetBlockSprite(102));

    Hold(300);
    Raise(eGlobalEvent::CheckPlayerWeapon);
    EXPECT_FALSE(Sword()->activeSelf());
    // Shown again first, so that the empty hand is seen to hide it rather than finding it hidden
    // already.
    Hold(101);
    Raise(eGlobalEvent::CheckPlayerWeapon);
    EXPECT_TRUE(Sword()->activeSelf());
    user->CurrentModeItemData()[0] = ItemData{};
    Raise(eGlobalEvent::CheckPlayerWeapon);
    EXPECT_FALSE(Sword()->activeSelf());

    // A game starting checks the hand by itself.
    Hold(103);
    game->GameFinished(false);
    game->GameProcessing(false);
    // The sword was hidden before and no check was raised by the test, so starting the game must
    // have shown it.
    EXPECT_TRUE(Sword()->activeSelf());
    EXPECT_EQ(player->playerWeaponSprite->sprite, items->GetBlockSprite(103));
}
