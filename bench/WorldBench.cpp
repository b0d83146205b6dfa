// The cost of a world in the running game: making a new sandbox world (noise terrain of about
// 4100 pooled blocks, trees and creatures), saving it, reading and loading the saved one,
// removing it again, and a frame of play in it, on the default width and on wider ones. Each figure
// is printed beside its budget; the ratios come from worlds built and played in the same run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "BenchEngine.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Renderer.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"

namespace {

// Half widths: a world spans 2 * width + 20 columns.
constexpr int kDefaultWidth = 40;  // 100 columns, -50 to 49
constexpr int kWideWidth = 490;    // 1000 columns
constexpr int kHugeWidth = 4990;   // 10,000 columns
constexpr double kMs = 1e3;

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

struct Game {
    std::unique_ptr<engine::Engine> eng;
    MapManager* map = nullptr;
    GameService* service = nullptr;

    Game() {
        engine::EngineOptions o = BenchEngineOptions();
        o.fixedFrameTime = engine::Engine::kFixedDeltaTime;
        JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(AdsPolicy::Complete));
        eng = std::make_unique<engine::Engine>(o);
        eng->scene().InstantiateDocument(*eng->templates().Document("scenes/Main.json"));
        while (!GameLanuncher::Ins()->allProgramLoadDone) {
            eng->RunFrame();
        }
        map = GameLanuncher::Ins()->GetManager<MapManager>();
        service = GameLanuncher::Ins()->GetService<GameService>();
    }
    // A new world of the given half width, ready to play.
    double NewWorld(int width) {
        map->horizonWidth = width;
        auto start = Clock::now();
        map->LoadSandBoxMap(false);
        double seconds = Since(start);
        service->GameProcessing(true);
        return seconds;
    }
    // Back to the menu: the world is removed and freed at the end of the frame.
    double Leave() {
        auto start = Clock::now();
        service->GameNotStarted();
        eng->RunFrame();
        return Since(start);
    }
    // Seconds of this thread's CPU per frame: a frame's own cost, whatever else the machine runs.
    double Frames(int n) {
        double start = ThreadSeconds();
        eng->RunFrames(n);
        return (ThreadSeconds() - start) / n;
    }
};

void BM_NewSandboxWorld(benchmark::State& state) {
    Game game;
    double made = 0, left = 0;
    for (auto _ : state) {
        made += game.NewWorld(kDefaultWidth);
        left += game.Leave();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["new_world_ms"] = made / n * kMs;
    state.counters["budget_new_world_ms"] = 10;
    state.counters["remove_world_ms"] = left / n * kMs;
}
BENCHMARK(BM_NewSandboxWorld)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadSandboxWorld(benchmark::State& state) {
    Game game;
    game.NewWorld(kDefaultWidth);
    game.map->SaveCurrentMap();
    game.Leave();
    double loaded = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        game.map->LoadSandBoxMap(true);
        loaded += Since(start);
        game.Leave();
    }
    state.counters["load_world_ms"] = loaded / static_cast<double>(state.iterations()) * kMs;
    state.counters["budget_load_world_ms"] = 10;
}
BENCHMARK(BM_LoadSandboxWorld)->Unit(benchmark::kMillisecond)->Iterations(10);

// Saving the world as the player does by sleeping or leaving through the pause panel (the
// world and the player's record in one write), on the default world and on the 10,000-column
// one, and reading each back as the game does at launch, then loading it from the menu.
// The worst of `n` frames.
double WorstFrame(engine::Engine& eng, int n) {
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        auto at = Clock::now();
        eng.RunFrame();
        worst = std::max(worst, Since(at));
    }
    return worst;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// What a player meets when a world is saved (P, a sleep, the autosave): the frame of the save
// and the frames that follow while the worker writes, against as many frames without a save
// just before; then the time until the save is on disk, and reading and loading the world.
void BM_SaveAndReadSandboxWorld(benchmark::State& state) {
    Game game;
    MapService* maps = GameLanuncher::Ins()->GetService<MapService>();
    constexpr int kFrames = 30;
    struct Width {
        explicit Width(int half) : halfWidth(half) {}
        int halfWidth;
        double saved = 0, written = 0, read = 0, loaded = 0;
        std::vector<double> withSave, withoutSave, calls, saveFrames;
    };
    Width widths[] = {Width(kDefaultWidth), Width(kHugeWidth)};
    for (auto _ : state) {
        for (Width& w : widths) {
            game.NewWorld(w.halfWidth);
            game.eng->prefs().Flush();
            game.eng->RunFrames(5);
            w.withoutSave.push_back(WorstFrame(*game.eng, kFrames + 1));
            auto start = Clock::now();
            game.map->SaveCurrentMap();
            w.calls.push_back(Since(start));
            game.eng->RunFrame();
            double frame = Since(start);
            w.saved += frame;
            double after = WorstFrame(*game.eng, kFrames);
            w.withSave.push_back(std::max(frame, after));
            w.saveFrames.push_back(frame);
            game.eng->prefs().Flush();
            w.written += Since(start);
            game.Leave();
            start = Clock::now();
            maps->Init();
            // The level maps come back in a later frame.
            while (!maps->asyncLoadDone) {
                game.eng->RunFrame();
            }
            // The stored world is read meanwhile; loading waits for whatever is left of it.
            game.map->LoadSandBoxMap(true);
            w.read += Since(start);
            game.Leave();
            start = Clock::now();
            game.map->LoadSandBoxMap(true);
            w.loaded += Since(start);
            game.Leave();
        }
    }
    double n = static_cast<double>(state.iterations());
    const Width& huge = widths[1];
    state.counters["save_world_ms"] = widths[0].saved / n * kMs;
    // A busy machine stalls any frame now and then: the median run's worst frame is the figure.
    state.counters["save_frame_100x_ms"] = Median(huge.withSave) * kMs;
    state.counters["budget_save_frame_100x_ms"] = 4;
    state.counters["frame_worst_100x_ms"] = Median(huge.withoutSave) * kMs;
    state.counters["save_call_100x_ms"] = Median(huge.calls) * kMs;
    state.counters["save_own_frame_100x_ms"] = Median(huge.saveFrames) * kMs;
    state.counters["save_world_100x_written_ms"] = huge.written / n * kMs;
    state.counters["read_world_100x_ms"] = huge.read / n * kMs;
    state.counters["load_world_100x_ms"] = huge.loaded / n * kMs;
    state.counters["world_100x_blocks"] = static_cast<double>(maps->GetMapData().BlockCount());
}
BENCHMARK(BM_SaveAndReadSandboxWorld)->Unit(benchmark::kMillisecond)->Iterations(5);

// The real executable from its start to its first menu frame, with a saved 10,000-column world
// in its data folder: the time a player waits for the menu.
void BM_StartUpWithASavedWideWorld(benchmark::State& state) {
    const std::filesystem::path data = BenchEngineOptions().dataDir;
    {
        Game game;
        game.NewWorld(kHugeWidth);
        game.map->SaveCurrentMap();
        game.eng->prefs().Flush();
    }
    double total = 0, worst = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        auto start = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            setenv("CI", "true", 1);
            execl(BLOCKFIELD_EXECUTABLE, BLOCKFIELD_EXECUTABLE, "--headless", "--data-dir",
                  data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // The last window is made in the frame the menu first shows.
        std::string seen;
        char buffer[4096];
        ssize_t got;
        while (seen.find("初始化UI: UI_Settings") == std::string::npos &&
               (got = read(out[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(got));
        }
        double took = Since(start);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(out[0]);
        total += took;
        worst = std::max(worst, took);
    }
    state.counters["start_menu_100x_ms"] = worst * kMs;
    state.counters["budget_start_menu_100x_ms"] = 150;
    state.counters["start_menu_100x_mean_ms"] =
        total / static_cast<double>(state.iterations()) * kMs;
}
BENCHMARK(BM_StartUpWithASavedWideWorld)->Unit(benchmark::kMillisecond)->Iterations(5);

// How making a new world grows with its width: the ten and the hundred times wider worlds, as
// figures without a budget. (A ratio of times per column could not fail: the scene objects of
// the chunks around the player, made whatever the width, outweigh the columns.)
void BM_NewWorldByWidth(benchmark::State& state) {
    Game game;
    double wide = 0, huge = 0;
    for (auto _ : state) {
        wide += game.NewWorld(kWideWidth);
        game.Leave();
        huge += game.NewWorld(kHugeWidth);
        game.Leave();
    }
    state.counters["new_world_10x_ms"] = wide / static_cast<double>(state.iterations()) * kMs;
    state.counters["new_world_100x_ms"] = huge / static_cast<double>(state.iterations()) * kMs;
}
BENCHMARK(BM_NewWorldByWidth)->Unit(benchmark::kMillisecond)->Iterations(3);

// Walks right on the keyboard, as a player does: the right arrow held, and a jump every half
// second to get over the steps of the terrain.
class Walker : public engine::InputSource {
  public:
    void Walk(bool on) { wanted_ = on; }
    void Poll(engine::InputState& state) override {
        if (wanted_ != walking_) {
            wanted_ ? state.PressKey(engine::KeyCode::RightArrow)
                    : state.ReleaseKey(engine::KeyCode::RightArrow);
            walking_ = wanted_;
            frame_ = 0;
        }
        if (state.keysHeld.contains(engine::KeyCode::Space)) {
            state.ReleaseKey(engine::KeyCode::Space);
        } else if (walking_ && ++frame_ % kJumpEvery == 0) {
            state.PressKey(engine::KeyCode::Space);
        }
    }

  private:
    static constexpr int kJumpEvery = 30;
    bool wanted_ = false;
    bool walking_ = false;
    int frame_ = 0;
};

// A frame of play on the default world, on a ten times wider one (1000 columns) and on a
// hundred times wider one (10,000 columns), played alternately in one run: ten seconds standing
// still, then (default and widest) ten seconds walking right from the spawn point, so new ground
// keeps coming into view.
void BM_FrameAgainstWorldWidth(benchmark::State& state) {
    Game game;
    auto owned = std::make_unique<Walker>();
    Walker* walk = owned.get();
    game.eng->SetInputSource(std::move(owned));
    constexpr int kFrames = 600;
    constexpr int kWalkFrames = 600;
    struct World {
        int halfWidth;
        bool walks;
        double idle = 0, walking = 0, walked = 0;
    };
    auto playerX = [] {
        const Player* player = GameLanuncher::Ins()->GetManager<PlayerManager>()->GetPlayer();
        return player ? player->gameObject()->position().x : 0.0f;
    };
    World worlds[] = {{kDefaultWidth, true}, {kWideWidth, false}, {kHugeWidth, true}};
    double megabytes = 0;
    for (auto _ : state) {
        for (World& w : worlds) {
            game.NewWorld(w.halfWidth);
            game.eng->RunFrames(30);
            w.idle += game.Frames(kFrames);
            if (w.walks) {
                walk->Walk(true);
                const float from = playerX();
                w.walking += game.Frames(kWalkFrames);
                w.walked += playerX() - from;
                walk->Walk(false);
                game.eng->RunFrame();
            }
            if (w.halfWidth == kHugeWidth) {
                megabytes = std::max(megabytes, ResidentMegabytes());
            }
            game.Leave();
        }
    }
    const World& normal = worlds[0];
    const World& wide = worlds[1];
    const World& huge = worlds[2];
    double n = static_cast<double>(state.iterations());
    state.counters["frame_default_ms"] = normal.idle / n * kMs;
    state.counters["frame_default_walking_ms"] = normal.walking / n * kMs;
    state.counters["frame_10x_ms"] = wide.idle / n * kMs;
    state.counters["frame_10x_over_default"] = wide.idle / normal.idle;
    state.counters["budget_frame_10x_over_default"] = 1.2;
    state.counters["frame_100x_ms"] = huge.idle / n * kMs;
    state.counters["budget_frame_100x_ms"] = 2;
    state.counters["frame_100x_walking_ms"] = huge.walking / n * kMs;
    state.counters["frame_100x_over_default"] = huge.idle / normal.idle;
    state.counters["budget_frame_100x_over_default"] = 1.2;
    state.counters["frame_100x_walking_over_default"] = huge.walking / normal.walking;
    state.counters["budget_frame_100x_walking_over_default"] = 1.2;
    // How far the walks went: the same in both worlds, or the ratio compares different play.
    state.counters["walked_default_units"] = normal.walked / n;
    state.counters["walked_100x_units"] = huge.walked / n;
    state.counters["resident_100x_mb"] = megabytes;
    state.counters["budget_resident_100x_mb"] = 200;
}
BENCHMARK(BM_FrameAgainstWorldWidth)->Unit(benchmark::kMillisecond)->Iterations(3);

// A frame of the 10,000-column world with a hundred items dropped across it, against the same
// world without them, and the chunks in play either way: an item whose ground is out of the
// scene is held still, so the items bring no chunk into play.
void BM_FrameWithItemsAcrossTheWorld(benchmark::State& state) {
    Game game;
    game.NewWorld(kHugeWidth);
    // Past the first seconds of a new world, when the camera settles and chunks still come in.
    game.eng->RunFrames(300);
    ItemService* items = GameLanuncher::Ins()->GetService<ItemService>();
    const ItemConfig* soil = items->GetItemConfig(1);
    const ChunkStreamer* streamer = game.map->GetChunkStreamer();
    constexpr int kFrames = 600;
    constexpr int kItems = 100;
    double bare = 0, strewn = 0, bareChunks = 0, strewnChunks = 0;
    for (auto _ : state) {
        bare += game.Frames(kFrames);
        bareChunks += static_cast<double>(streamer->LiveChunkCount());
        const size_t first = game.map->mapRoot->childCount();
        for (int i = 0; i < kItems; ++i) {
            const int x = -4900 + i * 98;
            const int top = streamer->store()
                                .TopY(x, 30, -40,
                                      [items](int id) {
                                          const ItemConfig* config = items->GetItemConfig(id);
                                          return config && config->IsCollider != 0;
                                      })
                                .value_or(0);
            items->SpawnDropItem(*soil, {static_cast<float>(x), static_cast<float>(top + 1), 0.0f});
        }
        std::vector<engine::Ref<BaseItem>> dropped;
        for (size_t i = first; i < game.map->mapRoot->childCount(); ++i) {
            dropped.emplace_back(game.map->mapRoot->GetChild(i)->GetComponent<BaseItem>());
        }
        strewn += game.Frames(kFrames);
        strewnChunks += static_cast<double>(streamer->LiveChunkCount());
        for (const engine::Ref<BaseItem>& item : dropped) {
            // The one dropped at the player's feet is in the inventory already.
            if (item && item->IsLive()) {
                item->ItemOnDestroy();
            }
        }
    }
    double n = static_cast<double>(state.iterations());
    state.counters["frame_100x_without_items_ms"] = bare / n * kMs;
    state.counters["frame_100x_with_items_ms"] = strewn / n * kMs;
    state.counters["live_chunks"] = bareChunks / n;
    state.counters["live_chunks_with_items"] = strewnChunks / n;
}
BENCHMARK(BM_FrameWithItemsAcrossTheWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

// Drawing a frame of the default sandbox world with its HUD into the software renderer at the
// engine's 1280x720 screen size, the menu closed as its sandbox button closes it.
void BM_DrawSandboxFrame(benchmark::State& state) {
    Game game;
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(*game.eng, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Renderer* draw = game.eng->AddModule(std::move(renderer));
    game.NewWorld(kDefaultWidth);
    GameLanuncher::Ins()->GetManager<UIManager>()->CloseWindows<UI_Menu>();
    game.eng->RunFrames(30);
    double drawn = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        draw->DrawFrame();
        drawn += Since(start);
    }
    state.counters["draw_frame_ms"] = drawn / static_cast<double>(state.iterations()) * kMs;
    state.counters["budget_draw_frame_ms"] = 4;
    state.counters["sprites_drawn"] = draw->stats().spritesDrawn;
    state.counters["sprites_culled"] = draw->stats().spritesCulled;
}
BENCHMARK(BM_DrawSandboxFrame)->Unit(benchmark::kMillisecond);

}  // namespace
