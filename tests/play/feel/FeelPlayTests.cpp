// How play forgives and how fights read, through the real executable from the main menu, with
// only what a finger does (the joystick, the on-screen buttons): a jump pressed a little late
// off an edge or a little early before landing, spikes that hurt at a steady rate, and a fight
// whose swing, hit and hurt creature show. Each test first plays a probe that keeps the scene
// frame by frame, to find the frame a thing happens (the feet leave the edge, they land), and
// then plays the real script timed from it on several seeds. The scripts keep pictures in
// their run folders; the tests judge the kept scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Json.hpp"
#include "support/SceneDump.hpp"
#include "support/ScriptedRun.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& ScriptDir() {
    static const fs::path dir =
        fs::path(BLOCKFIELD_SOURCE_ASSETS) / ".." / "tests" / "play" / "feel";
    return dir;
}

constexpr int kSeeds[] = {1, 2, 3};

// Commands that keep the scene each frame for `frames` frames, as NAME-0.json, NAME-1.json...
std::string DumpEachFrame(const std::string& name, int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
        out += "dump " + name + "-" + std::to_string(i) + ".json\nwait 1\n";
    }
    return out;
}

struct Scene {
    engine::Json json;
    const engine::Json* Find(const std::string& name) const {
        return json.is_object() ? scene_dump::FindObject(json["objects"], name) : nullptr;
    }
    // The position of the object `name`, if the scene holds it.
    std::optional<engine::Json> At(const std::string& name) const {
        const engine::Json* o = Find(name);
        return o ? std::optional<engine::Json>((*o)["position"]) : std::nullopt;
    }
    float PlayerX() const { return At("Player").value_or(engine::Json::array({0, 0}))[0]; }
    float PlayerY() const { return At("Player").value_or(engine::Json::array({0, 0}))[1]; }
    // The health the HUD shows, as the fraction its bar is filled.
    float HealthShown() const {
        const engine::Json* fill = Find("HPFill");
        if (!fill) {
            return -1.0f;
        }
        for (const engine::Json& c : (*fill)["components"]) {
            if (c["type"] == "Image") {
                return c.value("fillAmount", -1.0f);
            }
        }
        return -1.0f;
    }
};

// One play: the record at `level` (level 1: an empty data directory), the script made of the
// file `prefix` under this folder and `rest`, on `seed`.
class Play {
  public:
    Play(int level, const std::string& prefix, const std::string& rest, int seed) {
        if (level > 1) {
            run_.StartAtLevel(level);
        }
        std::ofstream(run_.dir() / "play.txt") << ScriptedRun::ReadAll(ScriptDir() / prefix) << "\n"
                                               << rest;
        seed_ = seed;
    }
    void Run() { run_.Play(run_.dir() / "play.txt", "", seed_); }
    Scene At(const std::string& dump) const { return {scene_dump::Read(run_.dir() / dump)}; }
    const fs::path& dir() const { return run_.dir(); }

  private:
    ScriptedRun run_;
    int seed_ = kScriptSeed;
};

// Runs the plays side by side; the machine's load does not change a headless run.
void RunAll(std::vector<std::unique_ptr<Play>>& plays) {
    std::vector<std::thread> threads;
    for (auto& play : plays) {
        threads.emplace_back([&play] { play->Run(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

// Sticks and buttons as a phone player holds them: the thumb on the joystick's left part,
// pushed right.
const std::string kStickRight = "touch down 0 180 180\nwait 1\ntouch move 0 280 180\n";

}  // namespace

// Level 4's three-wide gap: the player runs at it from a standstill and presses jump a few
// frames after the feet have left the edge. That jump still clears the gap.
TEST(FeelPlay, AJumpPressedJustAfterRunningOffTheEdgeStillClearsLevelFoursWideGap) {
    Play probe(4, "level-04-to-wide-gap.txt", kStickRight + DumpEachFrame("p", 50), kScriptSeed);
    ASSERT_NO_FATAL_FAILURE(probe.Run());
    // The grass's top is at y -0.5 (the feet rest 0.005 above it); the gap runs from x 18.5 to
    // 21.5. The feet leave the edge when they start to sink below it.
    int left = -1;
    for (int i = 0; i < 50 && left < 0; ++i) {
        if (probe.At("p-" + std::to_string(i) + ".json").PlayerY() < -0.505f) {
            left = i;
        }
    }
    ASSERT_GE(left, 0) << "the probe never ran off the edge";
    EXPECT_NEAR(probe.At("p-" + std::to_string(left) + ".json").PlayerX(), 18.6f, 0.4f);

    // Pressed 4 frames (1/15 s) after the feet went: a moment a player calls "at the edge".
    constexpr int kLate = 4;
    std::vector<std::unique_ptr<Play>> plays;
    for (int seed : kSeeds) {
        plays.push_back(std::make_unique<Play>(
            4, "level-04-to-wide-gap.txt",
            kStickRight + "wait " + std::to_string(left + kLate) +
                "\ntap JumpButton\nwait 12\nscreenshot late-jump.png\nwait 40\n"
                "touch up 0 280 180\nwait 40\ndump landed.json\nscreenshot landed.png\n",
            seed));
    }
    RunAll(plays);
    for (size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeeds[i] << " in " << plays[i]->dir());
        const Scene landed = plays[i]->At("landed.json");
        EXPECT_GT(landed.PlayerX(), 21.6f) << "not over the gap";
        EXPECT_NEAR(landed.PlayerY(), -0.5f, 0.05f) << "not standing on the far side";
    }
}

// Level 1: a jump, and a second press of the jump button five frames before the feet are back
// on the grass. The player jumps again on landing.
TEST(FeelPlay, AJumpPressedJustBeforeLandingJumpsOnLanding) {
    Play probe(1, "level-01-start.txt", "tap JumpButton\n" + DumpEachFrame("p", 70), kScriptSeed);
    ASSERT_NO_FATAL_FAILURE(probe.Run());
    int landing = -1;
    bool rose = false;
    for (int i = 0; i < 70 && landing < 0; ++i) {
        const float y = probe.At("p-" + std::to_string(i) + ".json").PlayerY();
        rose = rose || y > 1.0f;
        if (rose && y < -0.45f) {
            landing = i;
        }
    }
    ASSERT_GT(landing, 20) << "the probe's jump never came down";

    constexpr int kEarly = 5;
    std::vector<std::unique_ptr<Play>> plays;
    for (int seed : kSeeds) {
        plays.push_back(std::make_unique<Play>(
            1, "level-01-start.txt",
            "tap JumpButton\nwait " + std::to_string(landing - kEarly) + "\ntap JumpButton\nwait " +
                std::to_string(kEarly + 9) + "\ndump again.json\nscreenshot again.png\n",
            seed));
    }
    RunAll(plays);
    for (size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeeds[i] << " in " << plays[i]->dir());
        EXPECT_GT(plays[i]->At("again.json").PlayerY(), 0.5f) << "the early press was lost";
    }
}

// Level 5's spike trench: the player walks into it and stays on the spikes, pushing on into
// its far wall. The spikes hurt when the feet land and then every second, not once only and
// not in a burst.
TEST(FeelPlay, SpikesUnderfootHurtAtASteadyRate) {
    constexpr int kEvery = 15;  // frames between kept scenes: a quarter of a second
    constexpr int kScenes = 36;
    std::string rest;
    for (int i = 0; i < kScenes; ++i) {
        rest += "dump s-" + std::to_string(i) + ".json\nscreenshot s-" + std::to_string(i) +
                ".png\nwait " + std::to_string(kEvery) + "\n";
    }
    std::vector<std::unique_ptr<Play>> plays;
    for (int seed : kSeeds) {
        plays.push_back(std::make_unique<Play>(5, "level-05-spike-trench.txt", rest, seed));
    }
    RunAll(plays);
    for (size_t p = 0; p < plays.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeeds[p] << " in " << plays[p]->dir());
        std::vector<Scene> scenes;
        for (int i = 0; i < kScenes; ++i) {
            scenes.push_back(plays[p]->At("s-" + std::to_string(i) + ".json"));
        }
        // The trench's floor of spikes has its top at y -2.5.
        int landed = -1;
        for (int i = 0; i < kScenes && landed < 0; ++i) {
            if (scenes[static_cast<size_t>(i)].PlayerY() < -2.0f) {
                landed = i;
            }
        }
        ASSERT_GT(landed, 0) << "never in the trench";
        ASSERT_LT(landed + 13, kScenes);
        // The trench's shambler may come down to the player too; its blows are not the
        // spikes', so a stretch it spends within reach is not judged by the upper bounds.
        auto shamblerNear = [&scenes](int from, int to) {
            for (int i = from; i <= to; ++i) {
                const Scene& s = scenes[static_cast<size_t>(i)];
                const auto at = s.At("Enemy_Shambler_1");
                if (at && std::fabs((*at)[0].get<float>() - s.PlayerX()) < 2.5f &&
                    std::fabs((*at)[1].get<float>() - s.PlayerY()) < 2.5f) {
                    return true;
                }
            }
            return false;
        };
        const float before = scenes[static_cast<size_t>(landed - 1)].HealthShown();
        const float after = scenes[static_cast<size_t>(landed + 12)].HealthShown();
        ASSERT_GT(before, 0.0f);
        // 2 of 20 a second: by three seconds on, three or four hurts (and maybe a hunger tick).
        EXPECT_GE(before - after, 0.29f) << "the spikes stopped hurting";
        if (!shamblerNear(landed - 1, landed + 12)) {
            EXPECT_LE(before - after, 0.46f);
        }
        // Never two hurts within half a second.
        for (int i = landed; i + 2 < kScenes; ++i) {
            if (shamblerNear(i - 1, i + 1) ||
                scenes[static_cast<size_t>(i + 1)].HealthShown() <= 0) {
                continue;
            }
            const float drop = scenes[static_cast<size_t>(i - 1)].HealthShown() -
                               scenes[static_cast<size_t>(i + 1)].HealthShown();
            EXPECT_LE(drop, 0.16f) << "a burst around scene " << i;
        }
    }
}

// Level 1: the player walks to the west wall with the shambler following, then, still facing
// the wall, pushes the stick towards the shambler and presses attack in the same moment, and
// strikes on. The player turns before the first strike, each swing shows where it reaches, a
// struck shambler is thrown back, and once hurt it wears its health over its head.
TEST(FeelPlay, AFightShowsTheSwingTheHitAndTheHurtCreaturesHealth) {
    constexpr int kStrikes = 6;
    std::string rest =
        "touch down 0 180 180\nwait 1\ntouch move 0 80 180\nwait-seconds 4\n"
        "touch up 0 80 180\nwait-seconds 0.3\n"
        "dump facing-wall.json\n"
        "touch down 0 180 180\nwait 1\ntouch move 0 280 180\ntap AttackButton\n"
        "dump turned.json\nscreenshot turned.png\ntouch up 0 280 180\n";
    for (int i = 0; i < kStrikes; ++i) {
        const std::string n = std::to_string(i);
        rest += "wait 21\ndump a-" + n + ".json\ntap AttackButton\ndump b-" + n +
                ".json\nscreenshot b-" + n + ".png\nwait 10\ndump c-" + n + ".json\nwait 4\n";
    }
    std::vector<std::unique_ptr<Play>> plays;
    for (int seed : kSeeds) {
        plays.push_back(std::make_unique<Play>(1, "level-01-start.txt", rest, seed));
    }
    RunAll(plays);

    const std::string kShambler = "Enemy_Shambler_1";
    for (size_t p = 0; p < plays.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeeds[p] << " in " << plays[p]->dir());
        const Play& play = *plays[p];

        const Scene wall = play.At("facing-wall.json");
        const Scene turned = play.At("turned.json");
        const engine::Json* shambler = wall.Find(kShambler);
        ASSERT_NE(shambler, nullptr);
        ASSERT_GT((*shambler)["position"][0].get<float>(), wall.PlayerX()) << "not following";
        const engine::Json* root = turned.Find("Root");
        ASSERT_NE(root, nullptr);
        EXPECT_GT((*root)["scale"][0].get<float>(), 0.0f) << "the strike did not turn the player";
        const engine::Json* swing = turned.Find("Swing");
        ASSERT_NE(swing, nullptr);
        EXPECT_TRUE((*swing)["active"].get<bool>()) << "the swing does not show";
        EXPECT_GT((*swing)["position"][0].get<float>(), turned.PlayerX() + 0.3f)
            << "the swing shows on the wall's side";

        // Each strike that hurt: the bar narrower than just before it, shown, and the
        // shambler thrown away from the player in the sixth of a second after.
        int hits = 0;
        for (int i = 0; i < kStrikes; ++i) {
            const std::string n = std::to_string(i);
            const Scene before = play.At("a-" + n + ".json");
            const Scene struck = play.At("b-" + n + ".json");
            const Scene later = play.At("c-" + n + ".json");
            const engine::Json* s0 = before.Find(kShambler);
            const engine::Json* s1 = struck.Find(kShambler);
            const engine::Json* s2 = later.Find(kShambler);
            if (!s0 || !s1 || !s2) {
                continue;
            }
            const engine::Json* bar = scene_dump::FindObject((*s1)["children"], "HPBar");
            const engine::Json* fill0 = scene_dump::FindObject((*s0)["children"], "Fill");
            const engine::Json* fill1 = scene_dump::FindObject((*s1)["children"], "Fill");
            ASSERT_TRUE(bar && fill0 && fill1);
            const bool hurt =
                (*fill1)["scale"][0].get<float>() < (*fill0)["scale"][0].get<float>() - 1e-3f;
            const bool dead =
                !(*bar)["active"].get<bool>() && (*fill1)["scale"][0].get<float>() < 1e-3f;
            if (!hurt || dead) {
                continue;
            }
            ++hits;
            EXPECT_TRUE((*bar)["active"].get<bool>()) << "strike " << i << ": no health shown";
            const float away = (*s1)["position"][0].get<float>() > struck.PlayerX() ? 1.0f : -1.0f;
            const float thrown =
                ((*s2)["position"][0].get<float>() - (*s1)["position"][0].get<float>()) * away;
            EXPECT_GT(thrown, 0.5f) << "strike " << i << ": no knock-back to see";
        }
        EXPECT_GE(hits, 2) << "the fight never came about";
    }
}
