// Reading stored records: a save record stuffed with members the game does not know, and a saved
// world with every block piled in one cell. Both must stay linear in the text's length.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "engine/core/Log.hpp"
#include "game/data/UserData.hpp"
#include "game/world/MapData.hpp"

namespace {

void BM_ReadSaveRecordWithUnknownMembers(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    std::string text = R"({"gold": 20)";
    for (int i = 0; i < state.range(0); ++i) {
        text += ",\"k" + std::to_string(i) + "\": " + std::to_string(i);
    }
    text += "}";
    for (auto _ : state) {
        int errors = 0;
        UserData record = UserData::FromJson(UserData::ParseText(text), errors);
        benchmark::DoNotOptimize(record.gold);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSaveRecordWithUnknownMembers)->Range(1000, 100000)->Complexity();

void BM_ReadSavedWorldWithStackedBlocks(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    std::string positions;
    std::string ids;
    for (int i = 0; i < state.range(0); ++i) {
        positions += std::string(i ? "," : "") + R"({"x": 3, "y": 4, "z": 0})";
        ids += std::string(i ? "," : "") + "1";
    }
    std::string text = R"({"blockPositions": [)" + positions + R"(], "blockIDs": [)" + ids + "]}";
    for (auto _ : state) {
        int errors = 0;
        std::optional<MapData> world = MapData::FromText(text, errors);
        benchmark::DoNotOptimize(world->BlockCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSavedWorldWithStackedBlocks)->Range(1000, 20000)->Complexity();

}  // namespace
