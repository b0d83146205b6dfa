/*
 * Checks the user data service against the JSON text stored under "UserDatas", mostly through full
 * game starts. Many tests store a text first and then call Start, because the record is read,
 * type-checked and repaired while the game starts; a log capture has to exist before that too.
 * Other tests change the record through the service and read the stored text again, which tells
 * what was saved from what is only in memory. The last one lets the real program write the record.
 */
#include "game/data/UserDataService.hpp"

#include <cstdlib>

#include "game/core/GameService.hpp"
#include "support/GameFixture.hpp"

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// The order of the members in the stored text. The whole list is compared, so an added, missing or
// renamed member fails as well as a moved one. It is not alphabetical, so Json has to keep members
// in the order they were inserted.
const std::vector<std::string> kMemberOrder = {"firstEnterLevel",
                                               "firstEnterSandbox",
                                               "firstClickTips",
                                               "levelModeGuideComplete",
                                               "sandBoxGuidComplete",
                                               "isNewUserOnAddItem",
                                               "guideComplete",
                                               "guideStep",
                                               "currentSkin",
                                               "hasSkins",
                                               "UnlockBlocks",
                                               "gold",
                                               "levelHP",
                                               "level",
                                               "curSelectItemID",
                                               "itemDatas",
                                               "sandBoxItemDatas",
                                               "giftWatchADSCounts",
                                               "giftStates",
                                               "turntableStep"};

std::vector<std::string> MemberNames(const Json& j) {
    std::vector<std::string> names;
    for (const auto& [key, value] : j.items()) {
        names.push_back(key);
    }
    return names;
}

// A stored record as another start left it, with `changes` applied over the defaults.
std::string StoredRecord(const Json& changes) {
    UserData record;
    // A first start leaves this flag false in the stored text, so a record from an earlier start
    // must carry false too.
    record.isNewUserOnAddItem = false;
    Json j = record.ToJson();
    for (const auto& [key, value] : changes.items()) {
        // The value is replaced without a type check, which lets a test put text where a number
        // belongs.
        j[key] = value;
    }
    return j.dump();
}

}  // namespace

class UserDataTest : public GameFixture {
  protected:
    UserDataService* Start() {
        StartGame();
        return Service<UserDataService>();
    }
    // Parses the stored text anew at each call, so the result is what was last saved and not the
    // record in memory.
    Json Stored() { return Json::parse(StoredText("UserDatas")); }
};

TEST_F(UserDataTest, FirstStartWritesANewRecord) {
    ASSERT_FALSE(HasStored("UserDatas"));
    Start();
    std::string text = StoredText("UserDatas");
    Json j = Json::parse(text);
    EXPECT_EQ(MemberNames(j), kMemberOrder);
    EXPECT_EQ(j["isNewUserOnAddItem"], false);
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["hasSkins"], Json::array({0}));
    EXPECT_EQ(j["turntableStep"], Json::array({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(j["giftStates"], Json::array({true, true}));
    for (const char* list : {"itemDatas", "sandBoxItemDatas"}) {
        ASSERT_EQ(j[list].size(), 21u);
        for (const Json& slot : j[list]) {
            // Comparing the dumped text fixes the order of the two members as well as their
            // values. Id -1 with count 0 is a free slot.
            EXPECT_EQ(slot.dump(), R"({"id":-1,"count":0})");
        }
    }
    // Searched in the raw text because a parsed number no longer shows whether it was written as
    // 20 or 20.0. The comma ends the number, so 20.01 would not match.
    EXPECT_NE(text.find(R"("levelHP":20.0,)"), std::string::npos) << text;
    EXPECT_TRUE(Backups("UserDatas").empty());
}

TEST_F(UserDataTest, StoredMembersReplaceDefaultsAndMissingOnesKeepThem) {
    StoreText("UserDatas", R"({"gold": 35, "levelHP": 12.5, "UnlockBlocks": [15, 17],
        "isNewUserOnAddItem": false, "sandBoxItemDatas": [{"id": 4, "count": 9}]})");
    LogCapture log;
    UserDataService* user = Start();
    const UserData& r = user->userData;
    EXPECT_EQ(r.gold, 35);
    EXPECT_FLOAT_EQ(r.levelHP, 12.5f);
    EXPECT_EQ(r.UnlockBlocks, (std::vector<int>{15, 17}));
    EXPECT_TRUE(r.firstEnterLevel);
    EXPECT_EQ(r.turntableStep, std::vector<int>(8, 0));
    EXPECT_EQ(r.itemDatas.size(), 21u);
    ASSERT_EQ(r.sandBoxItemDatas.size(), 21u);
    // The stored slot keeps index 0 and the 20 free ones are added behind it.
    EXPECT_EQ(r.sandBoxItemDatas[0], (ItemData{4, 9}));
    // Padding the slots loses nothing: a repair, not damage, and nothing is kept aside.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Save repaired: sandBoxItemDatas length 1 -> 21"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Save repaired"));
    EXPECT_TRUE(Backups("UserDatas").empty());
}

TEST_F(UserDataTest, APlayerBeyondTheFirstLevelNeverSeesTheTutorialAgain) {
    // The stored members contradict each other: level 3, but a tutorial still at step 2. The level
    // wins, so loading marks the tutorial complete and moves the step to 6. The empty wheel list
    // is padded to eight zeros on the same load.
    StoreText("UserDatas", StoredRecord({{"level", 3},
                                         {"guideComplete", false},
                                         {"guideStep", 2},
                                         {"turntableStep", Json::array()}}));
    UserDataService* user = Start();
    EXPECT_TRUE(user->userData.guideComplete);
    EXPECT_EQ(user->userData.guideStep, 6);
    EXPECT_TRUE(user->userData.levelModeGuideComplete);
    EXPECT_EQ(user->userData.turntableStep, std::vector<int>(8, 0));
}

TEST_F(UserDataTest, AnUnreadableRecordIsKeptAsideAndANewOneBegins) {
    // The text breaks off after a comma. Nothing is rescued from the part before it: gold goes
    // back to 0 and level to 1, and the old values survive only in the backup.
    const std::string broken = R"({"gold": 500, "level": 9,)";
    StoreText("UserDatas", broken);
    LogCapture log;
    UserDataService* user = Start();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "User data unreadable"));
    EXPECT_EQ(NewestBackup("UserDatas"), broken);
    EXPECT_EQ(user->userData.level, 1);
    Json fresh = Stored();
    EXPECT_EQ(fresh["isNewUserOnAddItem"], false);
    EXPECT_EQ(fresh["gold"], 0);
}

TEST_F(UserDataTest, MembersOfTheWrongTypeKeepTheirDefaultsAndTheTextIsKept) {
    // Each change tests another depth: a wrong plain value, a good value among bad ones, a bad
    // element in a list of numbers, a bad element in a list of objects, and a number where a list
    // belongs.
    const std::string text =
        StoredRecord({{"gold", "lots"},
                      {"level", 4},
                      {"hasSkins", Json::array({0, "two", 3})},
                      {"itemDatas", Json::array({Json{{"id", 4}, {"count", 2}}, "junk"})},
                      {"giftStates", 1}});
    StoreText("UserDatas", text);
    LogCapture log;
    UserDataService* user = Start();
    const UserData& r = user->userData;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Field of the wrong type: UserData.gold"));
    EXPECT_EQ(r.gold, 0);
    EXPECT_EQ(r.level, 4);
    // The bad element becomes 0 in its place instead of being removed, so the elements after it
    // keep their index.
    EXPECT_EQ(r.hasSkins, (std::vector<int>{0, 0, 3}));
    EXPECT_EQ(r.itemDatas[0], (ItemData{4, 2}));
    EXPECT_FALSE(r.itemDatas[1].HasData());
    EXPECT_EQ(r.giftStates, (std::vector<bool>{true, true}));
    // The backup must equal the text as it was before loading, because the values that did not fit
    // are gone from the record.
    EXPECT_EQ(NewestBackup("UserDatas"), text);
}

TEST_F(UserDataTest, ListsOfTheWrongLengthAreMendedToWhatTheGameIndexes) {
    Json items = Json::array();
    // Slot 0 gets item 301 x1. The three past the end get 281 + i with count i + 1: 302 x22, 303
    // x23 and 304 x24. The differing counts show below which slot each one came from.
    for (int i = 0; i < 24; ++i) {
        // Slots 0 and 21 to 23 hold items; the others are free.
        items.push_back(i == 0 || i >= 21 ? Json{{"id", i == 0 ? 301 : 281 + i}, {"count", i + 1}}
                                          : Json{{"id", -1}, {"count", 0}});
    }
    Json full = Json::array();
    for (int i = 0; i < 22; ++i) {
        // All 22 slots hold the same item, with counts 1 to 22. The last one finds no free slot
        // and is not merged into another stack, hence "4 x22" in the message.
        full.push_back(Json{{"id", 4}, {"count", i + 1}});
    }
    StoreText("UserDatas", StoredRecord({{"itemDatas", items},
                                         {"sandBoxItemDatas", full},
                                         {"giftWatchADSCounts", Json::array({3})},
                                         {"giftStates", Json::array({false, true, true})},
                                         {"turntableStep", Json::array({1, 2, 3})},
                                         {"curSelectItemID", 9},
                                         {"hasSkins", Json::array({2})},
                                         {"level", 0}}));
    LogCapture log;
    UserDataService* user = Start();
    const UserData& r = user->userData;
    ASSERT_EQ(r.itemDatas.size(), 21u);
    // Items past the last slot move into free slots instead of being lost.
    EXPECT_EQ(r.itemDatas[0], (ItemData{301, 1}));
    EXPECT_EQ(r.itemDatas[1], (ItemData{302, 22}));
    EXPECT_EQ(r.itemDatas[2], (ItemData{303, 23}));
    EXPECT_EQ(r.itemDatas[3], (ItemData{304, 24}));
    ASSERT_EQ(r.sandBoxItemDatas.size(), 21u);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Save repaired: sandBoxItemDatas bag full, item dropped 4 x22"));
    EXPECT_EQ(r.giftWatchADSCounts, (std::vector<int>{3, 0}));
    EXPECT_EQ(r.giftStates, (std::vector<bool>{false, true}));
    EXPECT_EQ(r.turntableStep, (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0}));
    // A selection past the end is brought back to 6, the highest index, and not reset to 0.
    EXPECT_EQ(r.curSelectItemID, 6);
    // Skin 0 is always put back into the owned list, in front of what was stored.
    EXPECT_EQ(r.hasSkins, (std::vector<int>{0, 2}));
    EXPECT_EQ(r.level, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Save repaired: level 0 -> 1"));
    // Eight members needed mending, and the dropped item has a message of its own beside the one
    // for its list.
    EXPECT_EQ(log.Count("Save repaired"), 9u);
    // Only the item that found no slot was lost, so the stored text is kept for it.
    EXPECT_FALSE(Backups("UserDatas").empty());
    // Out-of-range indexes are refused rather than followed.
    EXPECT_EQ(user->GetGiftWatchADSCount(2), 0);
    // The repaired lists have 2, 2 and 8 entries, so -1, 5 and 8 all miss them. A refused add
    // returns 0, not the 1 it was asked to add.
    EXPECT_EQ(user->AddGiftWatchADSCount(-1, 1), 0);
    EXPECT_FALSE(user->GetGiftState(5));
    EXPECT_EQ(user->GetTurntableStep(8), 0);
    user->AddTurntableStep(8);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Save index out of range: turntableStep 8"));
}

TEST_F(UserDataTest, TheRecordSurvivesARestart) {
    UserDataService* user = Start();
    user->AddOnSubGold(77);
    user->UnlockBlock(18);
    user->UnlockSkin(2);
    // Must follow UnlockSkin(2), since selecting a skin that is not owned is refused.
    user->SetCurrentSelectSkin(2);
    user->AddItem(4, 12);
    // The second item lands in slot 1, which is why selecting index 1 gives item 102 after the
    // restart.
    user->AddItem(102, 1);
    user->SetCurrentSelectItemID(1);
    user->AddGiftWatchADSCount(1, 2);
    user->SetGiftState(0, false);
    user->AddTurntableStep(6);
    user->userData.levelHP = 12.3f;
    user->SetGuideStep(4);
    // Taken before StopGame, because the service that the pointer leads to belongs to the running
    // game.
    const std::string before = UserDataService::SerializeUserData(user->userData);
    StopGame(true);

    EXPECT_EQ(StoredText("UserDatas"), before);
    // 12.3f widened to double is 12.300000190734863. The text must hold the short form, which
    // still reads back to the same float.
    EXPECT_NE(before.find(R"("levelHP":12.3,)"), std::string::npos) << before;
    UserDataService* again = Start();
    EXPECT_EQ(UserDataService::SerializeUserData(again->userData), before);
    EXPECT_EQ(again->GetGold(), 77);
    EXPECT_EQ(again->GetCurrentSelectItemData(), (ItemData{102, 1}));
}

TEST_F(UserDataTest, SaveMomentsWriteTheRecord) {
    UserDataService* user = Start();
    auto goldStored = [this] { return Stored()["gold"].get<int>(); };
    user->AddOnSubGold(5);
    EXPECT_EQ(goldStored(), 0) << "gold alone is not saved";

    eng->ApplicationPause(false);
    EXPECT_EQ(goldStored(), 0) << "coming back from the background saves nothing";
    eng->ApplicationPause(true);
    EXPECT_EQ(goldStored(), 5);

    user->AddOnSubGold(5);
    LogCapture log;
    keys->Press(engine::KeyCode::P);
    // The key is noticed during a frame's update, so one frame has to run before the stored text
    // can change.
    Frames(1);
    EXPECT_EQ(goldStored(), 10);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "保存用户数据"));

    user->AddOnSubGold(5);
    // Adding gold saves nothing by itself, so each step adds 5 first and then makes the call under
    // test. The stored total of 15, 20 or 25 shows that this call wrote the whole record.
    user->UnlockSkin(1);
    EXPECT_EQ(goldStored(), 15);
    user->AddOnSubGold(5);
    user->ReSetGiftState();
    EXPECT_EQ(goldStored(), 20);
    user->AddOnSubGold(5);
    eng->ApplicationQuit();
    EXPECT_EQ(goldStored(), 25);
}

TEST_F(UserDataTest, LevelChangesPayTheRewardSendTheEventAndSave) {
    StoreText("UserDatas", StoredRecord({{"level", 4}, {"gold", 3}}));
    UserDataService* user = Start();
    std::vector<int> totals;
    engine::Disposable sub =
        user->SubGoldChange().Subscribe([&](const int& g) { totals.push_back(g); });
    // The reward belongs to the level being left: going from 4 to 5 pays 40, and 3 + 40 gives the
    // 43 below. A level without a reward row pays 0.
    EXPECT_EQ(user->GetLevelReward(4), 40);
    EXPECT_EQ(user->GetLevelReward(99), 0);
    user->AddOnSubLevel(1);
    EXPECT_EQ(user->GetGold(), 43);
    // Subscribers get the new total, not the amount added, and get it once.
    EXPECT_EQ(totals, std::vector<int>{43});
    EXPECT_EQ(user->GetLevel(), 5);
    EXPECT_EQ(Stored()["level"], 5);

    // 5 - 7 would be -2, and the level stops at 1. Going down pays nothing, so the gold stays at
    // 43.
    user->AddOnSubLevel(-7);
    EXPECT_EQ(user->GetLevel(), 1);
    EXPECT_EQ(user->GetGold(), 43);
    EXPECT_EQ(Stored()["level"], 1);
    std::vector<std::string> events = Events();
    // Only the last two events are compared, since the start may send others. Both name the level
    // the player was on before the change, padded to three digits.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "LevelCompente_004");
    EXPECT_EQ(events.back(), "LevelFail_005");
    // The handler writes to the local list, so the subscription ends before the list goes out of
    // scope.
    sub.Dispose();
}

TEST_F(UserDataTest, GoldIsSpentOnlyWhenHeld) {
    UserDataService* user = Start();
    std::vector<int> totals;
    engine::Disposable sub =
        user->SubGoldChange().Subscribe([&](const int& g) { totals.push_back(g); });
    user->AddOnSubGold(5);
    // 5 - 10 is refused as a whole: the gold stays at 5 and no event is sent. Spending exactly
    // what is held works and reports 0, so the totals are 5 and 0.
    user->AddOnSubGold(-10);
    EXPECT_EQ(user->GetGold(), 5);
    EXPECT_FALSE(user->GoldCompare(6));
    user->AddOnSubGold(-5);
    EXPECT_EQ(totals, (std::vector<int>{5, 0}));
    sub.Dispose();
}

TEST_F(UserDataTest, TutorialSkinsRecipesGiftsAndWheelCounters) {
    UserDataService* user = Start();
    user->SetGuideStep(4);
    EXPECT_TRUE(user->userData.guideComplete);
    // Going back a step lowers guideStep but does not take back the completion that step 4
    // brought.
    user->SetGuideStep(3);
    EXPECT_TRUE(user->userData.guideComplete);
    EXPECT_EQ(user->userData.guideStep, 3);

    user->SetCurrentSelectSkin(3);
    EXPECT_EQ(user->userData.currentSkin, 0) << "skin 3 is not owned";
    user->UnlockSkin(3);
    user->UnlockSkin(3);
    user->SetCurrentSelectSkin(3);
    EXPECT_EQ(user->userData.hasSkins, (std::vector<int>{0, 3}));
    // The last unlock came before the selection, so a stored 3 means that selecting a skin saves
    // too.
    EXPECT_EQ(Stored()["currentSkin"], 3);

    user->UnlockBlock(15);
    user->UnlockBlock(15);
    EXPECT_EQ(user->userData.UnlockBlocks, std::vector<int>{15});

    EXPECT_EQ(user->AddGiftWatchADSCount(1, 2), 2);
    EXPECT_EQ(user->GetGiftWatchADSCount(1), 2);
    // The return value is the state now held, so false means the gift was set to false and not
    // that the call failed.
    EXPECT_FALSE(user->SetGiftState(0, false));
    EXPECT_FALSE(user->GetGiftState(0));
    user->ReSetGiftWatchADSCount();
    user->ReSetGiftState();
    EXPECT_EQ(Stored()["giftWatchADSCounts"], Json::array({0, 0}));
    EXPECT_EQ(Stored()["giftStates"], Json::array({true, true}));

    user->AddTurntableStep(7);
    user->AddTurntableStep(7);
    EXPECT_EQ(user->GetTurntableStep(7), 2);
}

TEST_F(UserDataTest, AFailedRewardTableStillLetsTheGameStart) {
    LogCapture log;
    CreateEngine();
    // Set between creating the engine and loading the scene, because the table is requested during
    // the start.
    eng->assets().FailNext("LevelRewardConfig", 1);
    LoadScene();
    ASSERT_TRUE(RunUntilStarted());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "加载闯关奖励配置失败"));
    EXPECT_EQ(Service<UserDataService>()->GetLevelReward(1), 0);
}

// The real executable, headless, on its own data directory: the record it leaves behind reads
// back to the same text.
TEST_F(UserDataTest, AHeadlessRunLeavesARecordThatReadsBackIdentically) {
    // The single quotes keep a data path with spaces in one piece; a path with a single quote in
    // it would end the argument early.
    std::string command = std::string(BLOCKFIELD_EXECUTABLE) +
                          " --headless --frames 120 --data-dir '" + dataDir.string() +
                          "' > /dev/null 2>&1";
    // std::system returns only after the program has ended, so the text read next is the final
    // one.
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(HasStored("UserDatas"));
    std::string text = StoredText("UserDatas");
    // Starts at -1, so the 0 expected below shows that FromJson has set the count.
    int typeErrors = -1;
    UserData read = UserData::FromJson(Json::parse(text), typeErrors);
    EXPECT_EQ(typeErrors, 0);
    // Runs before the text is compared because it may change the record; 0 means there was nothing
    // to repair.
    EXPECT_EQ(read.RepairLists(), 0);
    EXPECT_EQ(UserDataService::SerializeUserData(read), text);
    EXPECT_FALSE(read.isNewUserOnAddItem);
}
