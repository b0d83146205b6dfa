// A play script through the real executable, headless, on a data directory of its own, and the
// save record it left: what the level and pad play tests judge a run by.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "game/data/UserData.hpp"
#include "game/data/UserDataService.hpp"
#include "support/EngineFixture.hpp"

// The seed the play scripts were played in with: creatures wander by it, and a script's walks
// and strikes are timed to where they go. Named here, so a change of the default seed leaves
// the scripts' world as it was.
constexpr int kScriptSeed = 1;

class ScriptedRun {
  public:
    ScriptedRun() : dir_(MakeTempDir("level")) {
        std::filesystem::create_directories(dir_ / "data");
    }
    ~ScriptedRun() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static std::string ReadAll(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The lines of `script` whose command is not one of `allowed` (comments and blank lines
    // aside): what a script that stands for one kind of player must not do.
    static std::vector<std::string> LinesBeyond(const std::filesystem::path& script,
                                                const std::set<std::string>& allowed) {
        std::ifstream in(script);
        EXPECT_TRUE(in) << script;
        std::vector<std::string> beyond;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string verb;
            words >> verb;
            if (!verb.empty() && verb[0] != '#' && !allowed.contains(verb)) {
                beyond.push_back(line);
            }
        }
        return beyond;
    }

    // A record as a player who has just reached `level` has it: past its first start.
    void StartAtLevel(int level) {
        UserData record;
        record.isNewUserOnAddItem = false;
        record.level = level;
        engine::PreferenceStore store(Prefs());
        ASSERT_TRUE(store.SetString("UserDatas", UserDataService::SerializeUserData(record)));
    }
    // `options` go to the executable after the usual ones.
    void Play(const std::filesystem::path& script, const std::string& options = "",
              int seed = kScriptSeed) {
        const std::string cmd = "cd '" + dir_.string() +
                                "' && CI=true '" BLOCKFIELD_EXECUTABLE "' --headless --seed " +
                                std::to_string(seed) + " --data-dir data --script '" +
                                script.string() + "' " + options + " </dev/null >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        ASSERT_EQ(status, 0) << script.filename() << " failed:\n" << ReadAll(dir_ / "err.txt");
    }
    UserData Saved() const {
        engine::PreferenceStore store(Prefs());
        EXPECT_TRUE(store.HasKey("UserDatas"));
        int typeErrors = 0;
        return UserData::FromJson(engine::Json::parse(store.GetString("UserDatas", "{}")),
                                  typeErrors);
    }
    // The run's working directory, where its screenshots land.
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path Prefs() const { return dir_ / "data" / "prefs.sqlite3"; }

    std::filesystem::path dir_;
};
