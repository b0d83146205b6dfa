// The gift menu on the real game: what it shows for either gift, the count of watched videos
// (kept in the save record), and the grant that drops the gift's items at the player's feet.
#include <gtest/gtest.h>

#include <map>

#include "game/ui/BackpackFixture.hpp"

namespace {

// Opens the gift menu from an open backpack and follows a gift from its texts to the items it
// drops. SetUp puts its own function in the place where drops are initialised, so a grant ends up
// as a tally by item id in `drops`. A test opens a gift, presses the video button, and then
// compares the tally, the live record and the saved text. The backpack has to be open before
// OpenGift is called.
class GiftMenuTest : public BackpackFixture {
  protected:
    void SetUp() override {
        BackpackFixture::SetUp();
        OpenBackpack(true);
        // Drops are recorded where they are put, before anything moves them.
        items->initDropItem = [this](engine::GameObject* go, const ItemConfig* config) {
            // One call is one dropped object, so a gift line marked x3 has to arrive as three
            // calls and reads {305, 3} in the tally.
            ++drops[config->ID];
            EXPECT_EQ(go->position(), players->GetPlayer()->gameObject()->position());
            EXPECT_EQ(go->parent(), world);
        };
    }
    void OpenGift(int giftType) {
        packer->OpenGiftMenu(giftType);
        Frames(1);
    }
    // One press of the video button, answered by the stand-in SDK.
    void WatchVideo() {
        // The click stream is fired directly, so the press needs no pointer position. The frames
        // after it leave room for the answer to arrive and be handled.
        gifts->getGiftButton->onClick.OnNext(engine::Unit{});
        Frames(3);
    }
    const std::map<int, int>& Drops() const { return drops; }
    int StoredWatchCount(int giftType) {
        // Parsed from the saved text and not from the live record, so a match proves the count was
        // really written to storage.
        return engine::Json::parse(
            StoredText(UserDataService::kUserDataKey))["giftWatchADSCounts"][giftType];
    }

    // The dropped items made so far, by item id.
    std::map<int, int> drops;
};

}  // namespace

TEST_F(GiftMenuTest, TheMenuShowsTheChosenGift) {
    struct Case {
        int giftType;
        const char* title;
        std::vector<std::string> sprites, counts;
        const char* progress;
    };
    const Case cases[] = {
        {0,
         "初级礼包",
         {"Block_102", "Block_305", "Block_300", "Block_25"},
         {"x1", "x3", "x2", "x1"},
         "0/1"},
        {1,
         "高级礼包",
         {"Block_103", "Block_306", "Block_304", "Block_25"},
         {"x1", "x3", "x3", "x2"},
         "0/3"},
    };
    for (const Case& c : cases) {
        OpenGift(c.giftType);
        EXPECT_EQ(gifts->tilteText->text, c.title);
        EXPECT_EQ(gifts->adsCountText->text, c.progress);
        EXPECT_EQ(gifts->giftObject_0->activeSelf(), c.giftType == 0);
        EXPECT_EQ(gifts->giftObject_1->activeSelf(), c.giftType == 1);
        EXPECT_EQ(gifts->giftAnim->currentStateName(), "gift");
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(gifts->giftItemImages[i]->sprite, c.sprites[i]) << c.title << i;
            EXPECT_EQ(gifts->giftItemTexts[i]->text, c.counts[i]) << c.title << i;
        }
        for (const auto& trail : gifts->giftTrails) {
            EXPECT_TRUE(trail->activeSelf());
        }
        // Closing here lets the next case open the menu afresh, with the first gift's texts and
        // pictures still in it to be replaced.
        gifts->CloseSelf();
        EXPECT_EQ(gifts->giftAnim->currentStateName(), "idle");
        for (const auto& trail : gifts->giftTrails) {
            EXPECT_FALSE(trail->activeSelf());
        }
    }
}

TEST_F(GiftMenuTest, OneVideoGrantsThePrimaryGift) {
    // Gift 1 gets a count above zero first; without it, the zero checked after gift 0's grant
    // would prove nothing.
    user->AddGiftWatchADSCount(1, 2);
    OpenGift(0);
    WatchVideo();
    EXPECT_EQ(Drops(), (std::map<int, int>{{102, 1}, {305, 3}, {300, 2}, {25, 1}}));
    EXPECT_FALSE(user->GetGiftState(0));
    EXPECT_TRUE(user->GetGiftState(1));
    EXPECT_EQ(user->GetGiftWatchADSCount(1), 0) << "a grant clears both gifts' counts";
    EXPECT_EQ(StoredWatchCount(1), 0);
    EXPECT_FALSE(gifts->isOpening);
    EXPECT_FALSE(packer->gift_0_Button->gameObject()->activeSelf());
    EXPECT_TRUE(packer->gift_1_Button->gameObject()->activeSelf());
    std::vector<std::string> events = Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "AD_UnlockGift_Click_0"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "AD_UnlockGift_0"), events.end());
}

TEST_F(GiftMenuTest, TheAdvancedGiftTakesThreeVideosEachOneSaved) {
    OpenGift(1);
    // Videos one and two raise the count, drop nothing and leave the menu open. The third, after
    // the loop, grants the gift, and the stored count goes back to 0 instead of showing 3.
    for (int watched = 1; watched <= 2; ++watched) {
        WatchVideo();
        EXPECT_EQ(gifts->adsCountText->text, std::to_string(watched) + "/3");
        EXPECT_EQ(StoredWatchCount(1), watched);
        EXPECT_TRUE(Drops().empty());
        EXPECT_TRUE(gifts->isOpening);
    }
    WatchVideo();
    EXPECT_EQ(Drops(), (std::map<int, int>{{103, 1}, {306, 3}, {304, 3}, {25, 2}}));
    EXPECT_FALSE(user->GetGiftState(1));
    EXPECT_EQ(StoredWatchCount(1), 0);
    EXPECT_FALSE(gifts->isOpening);
    EXPECT_FALSE(packer->gift_1_Button->gameObject()->activeSelf());
}

TEST_F(GiftMenuTest, AVideoNotWatchedToTheEndCountsNothing) {
    OpenGift(1);
    // The policy changes before the press, so this video is answered with a failure and the
    // progress stays at 0/3.
    java->SetPolicy(AdsPolicy::Fail);
    WatchVideo();
    EXPECT_EQ(gifts->adsCountText->text, "0/3");
    EXPECT_EQ(user->GetGiftWatchADSCount(1), 0);
    EXPECT_TRUE(Drops().empty());
}
