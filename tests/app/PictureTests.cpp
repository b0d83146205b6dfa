// The game's look, photographed through scripted play and held against reference pictures:
// the menu, level 1 behind its help window and without it, a new sandbox world by day behind
// its tips and without them, the backpack over it, the world by night, and a cave dug in a
// sandbox world and in level 1, with the wall behind the dug cells. How drawing gets
// its pixels may change; which pixels it gets may not, beyond rounding in blended edges.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"

namespace {

const std::filesystem::path kPictures =
    std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS).parent_path() / "tests" / "app" / "pictures";

// A channel may stray this far from the reference (blends round differently by path)...
constexpr int kChannelSlack = 2;
// ...and this share of the pixels further (an edge pixel of a scaled sprite may move).
constexpr double kStraySharePerMille = 0.2;

struct Loaded {
    SDL_Surface* surface = nullptr;
    explicit Loaded(const std::filesystem::path& file) {
        if (SDL_Surface* raw = IMG_Load(file.c_str())) {
            surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Loaded() { SDL_FreeSurface(surface); }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
};

// Empty when the pictures match; else what differs.
std::string Compare(const SDL_Surface* shot, const SDL_Surface* reference) {
    if (shot->w != reference->w || shot->h != reference->h) {
        return "the sizes differ";
    }
    long stray = 0;
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    for (int y = 0; y < shot->h; ++y) {
        const auto* a = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch;
        const auto* b = static_cast<const uint8_t*>(reference->pixels) + y * reference->pitch;
        for (int x = 0; x < shot->w; ++x) {
            int d = 0;
            for (int c = 0; c < 4; ++c) {
                d = std::max(d, std::abs(a[x * 4 + c] - b[x * 4 + c]));
            }
            if (d > kChannelSlack) {
                ++stray;
            }
            if (d > worst) {
                worst = d;
                worstX = x;
                worstY = y;
            }
        }
    }
    long allowed =
        static_cast<long>(static_cast<double>(shot->w) * shot->h * kStraySharePerMille / 1000.0);
    if (stray <= allowed) {
        return "";
    }
    std::ostringstream out;
    out << stray << " pixels differ by more than " << kChannelSlack << " (at most " << allowed
        << " may); the worst by " << worst << " at " << worstX << "," << worstY
        << " from the top left";
    return out.str();
}

struct ScriptedRun {
    const char* script;
    const char* options;
    std::vector<const char*> pictures;
};

TEST(PictureTest, ScenesLookLikeTheirReferencePictures) {
    const ScriptedRun runs[] = {
        {"menu-and-level.txt", "", {"menu.png", "level-help.png", "level.png"}},
        {"sandbox-day.txt", "", {"sandbox-tips.png", "sandbox-day.png", "backpack.png"}},
        {"sandbox-night.txt", "--fixed-dt 0.25", {"sandbox-night.png"}},
        {"sandbox-cave.txt", "", {"sandbox-cave.png"}},
        {"level-cave.txt", "", {"level-cave.png"}},
    };
    for (const ScriptedRun& run : runs) {
        SCOPED_TRACE(run.script);
        std::filesystem::path dir = MakeTempDir("pictures");
        game_process::Result r = game_process::RunExecutable(
            dir, std::string("--size 960x540 --data-dir data ") + run.options + " --script '" +
                     (kPictures / run.script).string() + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* picture : run.pictures) {
            SCOPED_TRACE(picture);
            Loaded shot(dir / picture);
            Loaded reference(kPictures / picture);
            ASSERT_NE(shot.surface, nullptr) << IMG_GetError();
            ASSERT_NE(reference.surface, nullptr) << IMG_GetError();
            EXPECT_EQ(Compare(shot.surface, reference.surface), "");
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

}  // namespace
