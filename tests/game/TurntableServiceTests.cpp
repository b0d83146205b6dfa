/*
 * Checks the prize wheel from the configuration table through the draw to the payout. Drawing and
 * paying are separate calls: GetTurntableResult with a list picks a slot and remembers it in
 * turntableResult, and the call without arguments pays that slot and sets the field back to -1.
 * The number of wins kept for each slot in the user data selects which of the slot's rows applies,
 * so a payout changes what the slot offers next. Tests that need another table write it before
 * starting the game.
 */
#include "game/data/TurntableService.hpp"

#include <map>

#include "game/data/UserDataService.hpp"
#include "support/GameFixture.hpp"

using engine::LogCapture;
using engine::LogLevel;

class TurntableServiceTest : public GameFixture {
  protected:
    // Both pointers are null until this has run, so every test calls it before using them.
    void Start() {
        StartGame();
        wheel = Service<TurntableService>();
        user = Service<UserDataService>();
    }
    // Draws until slot `slot` comes out (the draw is random, the grant is not).
    void DrawSlot(int slot) {
        std::vector<std::string> rewards;
        // The draw happens in the loop condition, so the body is empty. Each draw replaces the
        // remembered slot without paying anything, and the loop stops at the first match, leaving
        // that slot ready for the payout.
        for (int i = 0; i < 2000 && wheel->GetTurntableResult(rewards) != slot; ++i) {
        }
        ASSERT_EQ(wheel->turntableResult, slot);
    }
    TurntableService* wheel = nullptr;
    UserDataService* user = nullptr;
};

TEST_F(TurntableServiceTest, ASlotMovesThroughItsRowsAndStaysOnTheLast) {
    Start();
    // Slot 1: 5, 8 and 10 gold.
    const std::vector<std::string> expected[] = {{"0,0,5"}, {"0,0,8"}, {"0,0,10"}, {"0,0,10"}};
    for (int wins = 0; wins < 4; ++wins) {
        // The win count is written directly, which spares the test from winning three times. With
        // three rows, counts 0, 1 and 2 select their own row, and 3 stays on the last.
        user->userData.turntableStep[1] = wins;
        EXPECT_EQ(*wheel->GetTurntableItemRewards(1), expected[wins]) << wins << " wins";
    }
    // Five wins are far past the last row. The slot still pays 10 gold, and the count goes on to 6
    // rather than stopping at the number of rows.
    user->userData.turntableStep[1] = 5;
    int gold = user->GetGold();
    DrawSlot(1);
    wheel->GetTurntableResult();
    EXPECT_EQ(user->GetGold(), gold + 10);
    EXPECT_EQ(user->GetTurntableStep(1), 6);
    // The number at the end of the event is neither the slot, 1, nor the win count, 6.
    EXPECT_EQ(Events().back(), "AD_FortuneWheel_4");
}

TEST_F(TurntableServiceTest, TheGrantPaysEveryRewardOfTheDrawnRowOnce) {
    Start();
    std::vector<int> totals;
    engine::Disposable sub =
        user->SubGoldChange().Subscribe([&](const int& g) { totals.push_back(g); });
    // Slot 4 first pays 30 gold and the TNT recipe.
    DrawSlot(4);
    wheel->GetTurntableResult();
    EXPECT_EQ(user->GetGold(), 30);
    // One entry means that subscribing and drawing raised no notice, and the payout raised a
    // single one with the new total.
    EXPECT_EQ(totals, std::vector<int>{30});
    EXPECT_EQ(user->userData.UnlockBlocks, std::vector<int>{15});
    EXPECT_EQ(user->GetTurntableStep(4), 1);
    // -1 stands for nothing drawn. Resetting it is what keeps a second call from paying the same
    // prize again.
    EXPECT_EQ(wheel->turntableResult, -1);
    EXPECT_EQ(Events().back(), "AD_FortuneWheel_10");

    size_t events = Events().size();
    wheel->GetTurntableResult();
    EXPECT_EQ(user->GetGold(), 30) << "nothing drawn: nothing granted";
    EXPECT_EQ(Events().size(), events);
    // The handler refers to the local list, so the subscription ends while that list still exists.
    sub.Dispose();
}

TEST_F(TurntableServiceTest, ASkinIsSavedAtOnceAndAnOwnedSkinStillMovesTheSlotOn) {
    Start();
    DrawSlot(2);
    wheel->GetTurntableResult();
    // Skin 0 was owned from the start; slot 2 adds skin 3.
    EXPECT_EQ(user->userData.hasSkins, (std::vector<int>{0, 3}));
    // The stored text is read right after the payout, with no frame or explicit save between.
    EXPECT_EQ(engine::Json::parse(StoredText("UserDatas"))["hasSkins"], engine::Json({0, 3}));

    // Owning skin 4 beforehand makes the prize of slot 5 a duplicate. The list must not gain a
    // second 4, yet the slot's count still rises.
    user->UnlockSkin(4);
    DrawSlot(5);
    wheel->GetTurntableResult();
    EXPECT_EQ(user->userData.hasSkins, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(user->GetTurntableStep(5), 1);
}

TEST_F(TurntableServiceTest, DrawsFollowTheCurrentWeights) {
    // Current weights 0, 0, 5, 0, 0, 0, 0, 5: only slots 2 and 7, evenly.
    std::string rows;
    for (int slot = 0; slot < 8; ++slot) {
        int weight = slot == 2 || slot == 7 ? 5 : 0;
        // A comma goes before each row except the first. Slots count from 0 and IDs from 1, so
        // slot 2 is written as ID 3.
        rows += (slot ? "," : "") + std::string(R"({"ID": )") + std::to_string(slot + 1) +
                R"(, "Rewards": ["0,0,1"], "Weights": )" + std::to_string(weight) +
                R"(, "TurntablePoint": )" + std::to_string(slot) + "}";
    }
    WriteAsset("tables/TurntableConfigs.json", R"({"configs": [)" + rows + "]}");
    Start();
    std::map<int, int> drawn;
    // Nothing is paid between the draws, so no win count moves and the weights stay the same for
    // all 1000.
    for (int i = 0; i < 1000; ++i) {
        std::vector<std::string> rewards;
        int slot = wheel->GetTurntableResult(rewards);
        ++drawn[slot];
        EXPECT_EQ(wheel->turntableResult, slot);
        EXPECT_EQ(rewards, std::vector<std::string>{"0,0,1"});
    }
    // The size is checked first because drawn[2] and drawn[7] would insert a missing key.
    EXPECT_EQ(drawn.size(), 2u);
    // An even split expects 500 with a standard deviation of about 16, so a margin of 60 is nearly
    // four deviations and chance failures are rare.
    EXPECT_NEAR(drawn[2], 500, 60);
    EXPECT_NEAR(drawn[7], 500, 60);
}

TEST_F(TurntableServiceTest, SlotIconsAndNumbers) {
    // The gold amounts sit on both sides of the picture limits: 10 and 11, then 50 and 51. The
    // last two rows share slot 7, so its second row applies after one win.
    WriteAsset("tables/TurntableConfigs.json", R"({"configs": [
        {"ID": 1, "Rewards": ["0,0,1"], "Weights": 1, "TurntablePoint": 0},
        {"ID": 2, "Rewards": ["0,0,10"], "Weights": 1, "TurntablePoint": 1},
        {"ID": 3, "Rewards": ["0,0,11"], "Weights": 1, "TurntablePoint": 2},
        {"ID": 4, "Rewards": ["0,0,50"], "Weights": 1, "TurntablePoint": 3},
        {"ID": 5, "Rewards": ["0,0,51"], "Weights": 1, "TurntablePoint": 4},
        {"ID": 6, "Rewards": ["0,0,30", "2,15,1"], "Weights": 1, "TurntablePoint": 5},
        {"ID": 7, "Rewards": ["0,0,5", "2,16,1", "2,19,1"], "Weights": 1, "TurntablePoint": 6},
        {"ID": 8, "Rewards": ["1,3,1"], "Weights": 1, "TurntablePoint": 7},
        {"ID": 9, "Rewards": ["2,17,1"], "Weights": 1, "TurntablePoint": 7}]})");
    Start();
    // A lone gold prize shows its amount. Rows with two or three rewards show a common picture
    // with count 0, and a lone skin shows its own picture with count 1.
    const std::pair<std::string, int> expected[] = {
        {"Turntable_Gold_0", 1},  {"Turntable_Gold_1", 10}, {"Turntable_Gold_2", 11},
        {"Turntable_Gold_2", 50}, {"Turntable_Gold_3", 51}, {"Turntable_Root_0", 0},
        {"Turntable_Root_1", 0},  {"Turntable_Root_2", 1},
    };
    for (int slot = 0; slot < 8; ++slot) {
        std::string sprite;
        // Starting from -1 proves that a count of 0 was written and not just left over.
        int count = -1;
        wheel->GetTurntableItemRewardsIconAndCount(slot, sprite, count);
        EXPECT_EQ(sprite, expected[slot].first) << "slot " << slot;
        EXPECT_EQ(count, expected[slot].second) << "slot " << slot;
    }
    // A single recipe shows the block sprite of what the recipe makes (17: Apple Pie, 306).
    user->userData.turntableStep[7] = 1;
    std::string sprite;
    int count = 0;
    // With one win, slot 7 has moved from its skin row to the recipe row.
    wheel->GetTurntableItemRewardsIconAndCount(7, sprite, count);
    EXPECT_EQ(sprite, "Block_306");
    EXPECT_EQ(count, 1);

    std::vector<std::string> sprites;
    std::vector<int> counts;
    // Each reward reads as kind, id and amount: "0,0,30" is 30 gold, "2,15,1" recipe 15 and
    // "1,4,1" skin 4. Kind 7 and skin -1 have no picture but keep their place, so both lists stay
    // in step with the rewards.
    wheel->GetTurntableItemRewardsInfo({"0,0,30", "2,15,1", "1,4,1", "7,1,1", "1,-1,1"}, sprites,
                                       counts);
    // A skin id outside the picture list shows no picture rather than another skin's.
    EXPECT_EQ(sprites, (std::vector<std::string>{"Block_401", "Block_25", "SkinIcon_4", "", ""}));
    EXPECT_EQ(counts, (std::vector<int>{30, 1, 1, 1, 1}));
}

TEST_F(TurntableServiceTest, SlotsWithoutRowsAndWeightlessWheelsAreReported) {
    WriteAsset("tables/TurntableConfigs.json", R"({"configs": [
        {"ID": 1, "Rewards": ["0,0,1"], "Weights": 0, "TurntablePoint": 0}]})");
    Start();
    LogCapture log;
    EXPECT_EQ(wheel->GetTurntableItemRewards(3), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "转盘配置中没有该索引: 3"));
    // The outputs start with leftovers to show that they are cleared when the slot has no row.
    std::string sprite = "x";
    int count = 9;
    wheel->GetTurntableItemRewardsIconAndCount(3, sprite, count);
    EXPECT_EQ(sprite, "");
    EXPECT_EQ(count, 0);

    std::vector<std::string> rewards{"stale"};
    // The only row has weight 0, so there is nothing to draw from: the result is -1 and the stale
    // list is emptied.
    EXPECT_EQ(wheel->GetTurntableResult(rewards), -1);
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(wheel->turntableResult, -1);
    // A payout after a failed draw has no slot to pay and leaves the gold at 0.
    wheel->GetTurntableResult();
    EXPECT_EQ(user->GetGold(), 0);
}
