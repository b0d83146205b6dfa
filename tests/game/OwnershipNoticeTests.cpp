// The hidden ownership notice: the gesture in the top band of the screen, played as touches on
// the real game (1280x720: the square spans x 490-790, the strips the rest, all in y 420-720),
// the three-second notice, and the cipher that keeps its text.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "app/AppScriptHost.hpp"
#include "game/core/GameService.hpp"
#include "game/platform/SEncryption.hpp"
#include "game/platform/VelmorGesture.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Ownership.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

namespace {

// The plain text expected both in the window and from the cipher, compared byte for byte as UTF-8.
const std::string kNotice = "版权所有 © 方块原野工作室 保留一切权利";

// Gives a point as the "x y" text a touch script takes. On the 1280-wide screen x 640 lies in the
// square, 200 in the left strip and 1100 in the right one; a letter other than S, L or R gives the
// point outside the band.
std::string At(char where) {
    switch (where) {
        case 'S':
            return "640 600";
        case 'L':
            return "200 600";
        case 'R':
            return "1100 600";
        default:
            return "640 100";  // below the band
    }
}

// One separate tap per letter.
std::string Taps(const std::string& places) {
    std::string script;
    for (char c : places) {
        // A frame passes after the press and again after the release, so that each tap is seen as
        // an entry of its own.
        script += "touch down 0 " + At(c) + "\nwait 1\ntouch up 0 " + At(c) + "\nwait 1\n";
    }
    return script;
}

// One finger held down, sliding through the places.
std::string Slide(const std::string& places) {
    // The places must not be empty, because front and back of an empty string are undefined. The
    // first place is used by the press, so the moves start from the second.
    std::string script = "touch down 0 " + At(places.front()) + "\nwait 1\n";
    for (char c : places.substr(1)) {
        script += "touch move 0 " + At(c) + "\nwait 1\n";
    }
    return script + "touch up 0 " + At(places.back()) + "\nwait 1\n";
}

// Start in the square, go left and back twice, then right and back twice; the fifth entry into the
// square completes it.
const std::string kGesture = "SLSLSRSRS";

class OwnershipNoticeTest : public GameFixture {
  protected:
    // A fatal failure here keeps the test body from running, so the tests use both pointers
    // without checking them. The objects belong to the scene, and the fixture only borrows them.
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        notice = Manager<UIManager>()->GetWindows<UI_Ownership>();
        ASSERT_NE(notice, nullptr);
        gesture = scene().FindObjectOfType<VelmorGesture>();
        ASSERT_NE(gesture, nullptr);
    }
    // A failed ASSERT_EQ leaves only this helper; the calling test goes on with its next line.
    void Play(const std::string& script) { ASSERT_EQ(PlayScript(*eng, host, script), ""); }
    std::string Shown() const { return notice->ownershipText->text; }

    AppScriptHost host;
    UI_Ownership* notice = nullptr;
    VelmorGesture* gesture = nullptr;
};

}  // namespace

TEST(VelmorGestureRects, TheBandIsSplitFromTheScreenSizeAtConstruction) {
    struct Case {
        int width;
        float x;
        bool inLeft, inSquare, inRight;
    };
    // At width 1080 the square starts at (1080 - 300) / 2 = 390 and ends at 690. At 1081 the half
    // is cut off, so the rectangles stay the same and x 1080 lies in none of them. A left edge
    // belongs to its rectangle and a right edge does not: 689.5 is in the square, 690 in the right
    // strip.
    const Case cases[] = {
        {1080, 0.0f, true, false, false},    {1080, 389.5f, true, false, false},
        {1080, 390.0f, false, true, false},  {1080, 689.5f, false, true, false},
        {1080, 690.0f, false, false, true},  {1080, 1079.5f, false, false, true},
        {1081, 390.0f, false, true, false},  {1081, 690.0f, false, false, true},
        {1081, 1079.5f, false, false, true}, {1081, 1080.0f, false, false, false},
    };
    engine::Log::SetEchoToStderr(false);
    std::filesystem::path dir = MakeTempDir("gesture");
    engine::EngineOptions options;
    options.assetsDir = BLOCKFIELD_SOURCE_ASSETS;
    options.dataDir = dir;
    // The gesture takes the screen size from the engine, so one is needed even though no scene is
    // loaded.
    engine::Engine eng(options);
    for (const Case& c : cases) {
        eng.SetScreenSize(c.width, 1920);
        VelmorGesture g;
        // The band is 300 high and y counts upwards from the bottom, so on a screen 1920 high it
        // starts at 1620.
        EXPECT_EQ(g.rect, (engine::Rect{390.0f, 1620.0f, 300.0f, 300.0f})) << c.width;
        EXPECT_EQ(g.leftRect, (engine::Rect{0.0f, 1620.0f, 390.0f, 300.0f})) << c.width;
        EXPECT_EQ(g.rightRect, (engine::Rect{690.0f, 1620.0f, 390.0f, 300.0f})) << c.width;
        engine::Vector2 p{c.x, 1700.0f};
        EXPECT_EQ(g.IsInLeftRect(p), c.inLeft) << c.width << " x " << c.x;
        EXPECT_EQ(g.IsInRect(p), c.inSquare) << c.width << " x " << c.x;
        EXPECT_EQ(g.IsInRightRect(p), c.inRight) << c.width << " x " << c.x;
        EXPECT_FALSE(g.IsInRect({500.0f, 1619.0f})) << "below the band";

        eng.SetScreenSize(1280, 720);
        // Computed anew for a width of 1280, x would be 490.
        EXPECT_EQ(g.rect.x, 390.0f) << "a later change of the screen moves nothing";
    }
    std::error_code ec;
    // With the error_code overload a failed clean-up does not throw out of the test.
    std::filesystem::remove_all(dir, ec);
}

TEST_F(OwnershipNoticeTest, TheGestureOpensTheNoticeForThreeSecondsWhetherTappedOrSlid) {
    struct Case {
        const char* name;
        std::string script;
    };
    // Both ways run in the same game, so the second also shows that the notice opens again after
    // closing by itself.
    for (const Case& c : {Case{"taps", Taps(kGesture)}, Case{"one slide", Slide(kGesture)}}) {
        Play(c.script);  // opened at the last entry into the square, two frames ago
        ASSERT_TRUE(notice->isOpening) << c.name;
        EXPECT_EQ(Shown(), kNotice) << c.name;
        EXPECT_EQ(notice->PanelRect()->anchoredPosition(), (engine::Vector2{0.0f, 0.0f}));
        EXPECT_EQ(gesture->curState, VelmorGesture::state::wait) << "and the gesture starts over";
        EXPECT_EQ(gesture->conuterLeft + gesture->counterRight + gesture->clickTimes, 0);

        // The opening is already two frames old, so 2.8 seconds more stays just under three, and
        // the next 0.3 goes past.
        RunSeconds(2.8);
        EXPECT_TRUE(notice->isOpening) << c.name;
        RunSeconds(0.3);
        EXPECT_FALSE(notice->isOpening) << c.name << ": closed by itself";
    }
}

TEST_F(OwnershipNoticeTest, PartialOrBrokenGesturesShowNothing) {
    struct Case {
        const char* name;
        std::string places;
        VelmorGesture::state state;
        int left, right, clicks;
    };
    // Each entry into the square adds a click, and a counted slide sets the clicks back to zero:
    // SLSLS enters three times but ends with one click. In SLSSSSS the five entries after the L
    // bring the clicks to five, which resets everything. In the last case the L after that reset
    // counts nothing, the next S starts at one click, and the two R are ignored while left slides
    // are awaited, so the clicks reach 3.
    const Case cases[] = {
        {"the strips before the square count nothing", "LLR", VelmorGesture::state::wait, 0, 0, 0},
        {"then the square starts it", "LLRS", VelmorGesture::state::leftSlide, 0, 0, 1},
        {"two left slides turn it right", "SLSLS", VelmorGesture::state::rightSlide, 2, 0, 1},
        {"touches outside the band change nothing", "SLSxLSx", VelmorGesture::state::rightSlide, 2,
         0, 1},
        {"five entries without a slide start over", "SLSSSSS", VelmorGesture::state::wait, 0, 0, 0},
        {"so the rest of the gesture no longer opens it", "SLSSSSSLSRSRS",
         VelmorGesture::state::leftSlide, 0, 0, 3},
    };
    for (const Case& c : cases) {
        Play(Taps(c.places));
        EXPECT_FALSE(notice->isOpening) << c.name;
        EXPECT_EQ(gesture->curState, c.state) << c.name;
        EXPECT_EQ(gesture->conuterLeft, c.left) << c.name;
        EXPECT_EQ(gesture->counterRight, c.right) << c.name;
        // The cases share one game, so the state left by one would carry over into the next.
        EXPECT_EQ(gesture->clickTimes, c.clicks) << c.name;
        // Entries into the square start the gesture over for the next case.
        for (int entries = 0; entries < 6 && gesture->curState != VelmorGesture::state::wait;
             ++entries) {
            Play(Taps("S"));
        }
        ASSERT_EQ(gesture->curState, VelmorGesture::state::wait) << c.name;
    }
}

TEST_F(OwnershipNoticeTest, TheGestureDuringAGameStartsOverButShowsNothing) {
    Service<GameService>()->GameProcessing(false);
    Play(Taps(kGesture));
    EXPECT_FALSE(notice->isOpening);
    // A closed window rests at disablePosition and an open one at the origin, so this shows that
    // the panel was not moved in.
    EXPECT_EQ(notice->PanelRect()->anchoredPosition().x, notice->disablePosition.x);
    // The gesture was followed to its end and reset, so only the opening was held back.
    EXPECT_EQ(gesture->curState, VelmorGesture::state::wait);
    EXPECT_EQ(gesture->conuterLeft + gesture->counterRight, 0);
}

TEST_F(OwnershipNoticeTest, TheFirstTimerClosesTheNoticeEvenAfterAReopening) {
    Manager<UIManager>()->OpenWindows<UI_Ownership>();
    RunSeconds(1.0);
    Manager<UIManager>()->CloseWindows<UI_Ownership>();
    RunSeconds(1.0);
    Manager<UIManager>()->OpenWindows<UI_Ownership>();
    // The first opening is now 3.1 seconds old and the second only 1.1. Closing does not cancel
    // the first timer, which therefore ends the second showing early.
    RunSeconds(1.1);
    EXPECT_FALSE(notice->isOpening) << "three seconds after the first opening";
}

TEST(SEncryptionTest, TextsSurviveTheRoundTripAndBadInputGivesNothing) {
    engine::Log::SetEchoToStderr(false);
    engine::LogCapture log;
    auto base64 = [](const std::vector<std::uint8_t>& cipher) {
        // Base64 writes 4 characters for every 3 bytes begun: 16 bytes give 4 * 6 = 24.
        // EVP_EncodeBlock adds a terminating zero, which falls on the string's own terminator.
        std::string text(4 * ((cipher.size() + 2) / 3), '\0');
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), cipher.data(),
                        static_cast<int>(cipher.size()));
        return text;
    };
    for (const std::string& text : {std::string(""), std::string("abc"), kNotice,
                                    std::string(16, 'x'), std::string("带有 ümlauts")}) {
        std::vector<std::uint8_t> cipher = SEncryption::EncryptString(text);
        // Sizes count bytes, not characters. An empty text gives 16 bytes, and a text of exactly
        // 16 gives 32, because a whole block of padding is added.
        EXPECT_EQ(cipher.size(), (text.size() / 16 + 1) * 16) << "PKCS#7 always pads";
        EXPECT_EQ(SEncryption::DecryptString(base64(cipher)), text);
    }
    EXPECT_EQ(SEncryption::keyArray.size(), 32u) << "read from the setting on first use";
    // The notice is 56 bytes of UTF-8, so its cipher is 64 bytes and the Base64 text 4 * 22 = 88
    // characters.
    EXPECT_EQ(std::string(UI_Ownership::kOwnership).size(), 88u);
    EXPECT_EQ(SEncryption::DecryptString(UI_Ownership::kOwnership), kNotice);
    EXPECT_EQ(SEncryption::DecryptString(UI_Ownership::kOwnershipEnglish),
              "Copyright © Blockfield Studio. All rights reserved.")
        << "the English notice belongs to the same key";

    EXPECT_EQ(SEncryption::DecryptString("not base64!"), "");
    // Twelve characters with one "=" hold 8 bytes, less than one 16-byte block.
    EXPECT_EQ(SEncryption::DecryptString("QUJDREVGR0g="), "") << "Base64, but not our cipher";
    std::vector<std::uint8_t> tampered = SEncryption::EncryptString("abc");
    tampered.back() ^= 0x5a;
    EXPECT_EQ(SEncryption::DecryptString(base64(tampered)), "") << "its padding no longer holds";
    // One line for each of the three bad inputs, and none from the round trips before them.
    EXPECT_EQ(log.Count(""), 3u);
}

// The key sits in a static array that outlives each engine, so these tests have to empty it around
// their use.
class OwnershipKeySettingTest : public GameFixture {
  protected:
    void TearDown() override {
        GameFixture::TearDown();
        SEncryption::keyArray.clear();  // the next use reads the real setting again
    }
};

TEST_F(OwnershipKeySettingTest, WithoutAValidKeySettingTheNoticeStaysHidden) {
    // The settings fail in different ways: a key that is too short, one of full length that ends
    // in a letter, and text that is not JSON.
    for (const char* setting :
         {R"({"key": "1234"})", R"({"key": "7392048165027394816205739481026x"})", "not json"}) {
        // A key left from earlier use would be taken again, and the setting under test would not
        // be read.
        SEncryption::keyArray.clear();
        WriteAsset("settings/ownership.json", setting);
        CreateEngine();
        engine::LogCapture log;
        EXPECT_EQ(SEncryption::DecryptString(UI_Ownership::kOwnership), "") << setting;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Ownership notice key setting invalid"))
            << setting;
        // Every setting gets an engine of its own, so the current one is ended before the next is
        // created.
        StopGame();
    }
}
