// A fresh engine per test: temporary data directory, the game's real assets, fixed frame time
// and a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"

inline std::filesystem::path MakeTempDir(const std::string& tag) {
    static std::mt19937_64 rng(std::random_device{}());
    auto dir = std::filesystem::temp_directory_path() /
               ("blockfield-" + tag + "-" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    // The game refuses folders that others may write in, whatever the umask of the run.
    std::filesystem::permissions(
        dir, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
        std::filesystem::perm_options::remove);
    return dir;
}

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        dataDir = MakeTempDir("data");
        engine::EngineOptions options;
        options.assetsDir = BLOCKFIELD_SOURCE_ASSETS;
        options.dataDir = dataDir;
        options.seed = 7;
        eng = std::make_unique<engine::Engine>(options);
    }
    void TearDown() override {
        // The engine goes before its data directory, which it was given to work in.
        eng.reset();
        std::error_code ec;
        // With the error code passed, a failed removal is ignored instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dataDir, ec);
    }
    engine::Scene& scene() { return eng->scene(); }
    void Frames(int n) { eng->RunFrames(n); }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> eng;
};
