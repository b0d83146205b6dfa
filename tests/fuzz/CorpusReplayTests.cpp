// Replays every kept fuzz input, the seed corpus and each input that ever crashed a target,
// through the same entry points the fuzzer drives, so a fault once found stays fixed without
// clang on the machine. A broken promise aborts; the file is named just before it runs.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzTargets.hpp"
#include "support/EngineFixture.hpp"

namespace {

std::vector<std::filesystem::path> KeptInputs(std::string_view target) {
    std::vector<std::filesystem::path> files;
    for (const char* kind : {"corpus", "crashes"}) {
        std::filesystem::path dir = std::filesystem::path(BLOCKFIELD_FUZZ_DIR) / kind / target;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

class CorpusReplayTest : public EngineFixture,
                         public ::testing::WithParamInterface<fuzz::NamedTarget> {};

}  // namespace

TEST_P(CorpusReplayTest, EveryKeptInputRunsThrough) {
    const fuzz::NamedTarget& target = GetParam();
    std::vector<std::filesystem::path> files = KeptInputs(target.name);
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << target.name;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest, ::testing::ValuesIn(fuzz::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });
