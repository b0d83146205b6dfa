// The game's own files damaged in an installation: each case is a copy of the shipped assets,
// every file linked but the one damaged, played through the real executable. A table the game
// cannot do without ends the start with a message; one it can do without is logged and left
// out.
#include "engine/core/Json.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"

using engine::Json;
using namespace game_process;

namespace {

class DamagedAssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        dir = MakeTempDir("assets");
        assets = dir / "assets";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The shipped assets in dir/assets, linked file by file, with `replaced` (a path under the
    // assets folder) holding `text` instead; `catalog` edits the catalog.
    void CopyAssets(const std::filesystem::path& replaced, const std::string& text,
                    const std::function<void(Json&)>& catalog = nullptr) {
        const std::filesystem::path shipped = BLOCKFIELD_SOURCE_ASSETS;
        std::filesystem::remove_all(assets);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
            std::filesystem::path relative = std::filesystem::relative(entry.path(), shipped);
            if (entry.is_directory()) {
                std::filesystem::create_directories(assets / relative);
            } else if (relative != replaced && relative != "catalog.json") {
                std::filesystem::create_symlink(entry.path(), assets / relative);
            }
        }
        std::ofstream(assets / replaced) << text;
        Json table = Json::parse(ReadAll(shipped / "catalog.json"));
        if (catalog) {
            catalog(table);
        }
        if (replaced != "catalog.json") {
            std::ofstream(assets / "catalog.json") << table.dump();
        }
    }

    std::filesystem::path dir;
    std::filesystem::path assets;
};

}  // namespace

TEST_F(DamagedAssetsTest, AGameWithoutItsItemTableSaysSoAndEndsInsteadOfShowingNothing) {
    struct Case {
        const char* name;
        const char* table;
        bool inCatalog;
        const char* said;
    };
    const Case cases[] = {
        {"a catalog without the item table", "", false, "\"ItemConfigs\" cannot be loaded"},
        {"an item table that is not JSON", "{\"configs\": [", true, "holds no item"},
        {"an item table without items", R"({"configs": []})", true, "holds no item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyAssets("tables/ItemConfigs.json", c.table, [&c](Json& catalog) {
            if (!c.inCatalog) {
                catalog.erase("ItemConfigs");
            }
        });
        // With CI=true a start that waits for ever would never end: the test would hang.
        Result r = RunExecutable(dir, "--data-dir data --assets assets --frames 100000");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("Game assets damaged, cannot start"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

TEST_F(DamagedAssetsTest, ADamagedLanguageTableIsLoggedAndTheMenuSpeaksChinese) {
    struct Case {
        const char* name;
        const char* table;
        bool logged;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"not JSON", R"({"code": "en", "texts": {)", true},
        {"its texts not a table", R"({"code": "en", "texts": ["New sandbox world"]})", true},
        {"without its code", R"({"name": "English", "texts": {}})", true},
        {"a text that is not a string", R"({"code": "en", "texts": {"新建沙盒世界": 5}})", false},
    };
    std::ofstream(dir / "look.txt") << "wait 10\ndump menu.json\nquit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyAssets("languages/en.json", c.table);
        std::filesystem::remove_all(dir / "data");
        Result r =
            RunExecutable(dir, "--data-dir data --assets assets --lang en --script look.txt");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("Language table unreadable") != std::string::npos, c.logged) << r.err;
        std::string menu = ReadAll(dir / "menu.json");
        EXPECT_NE(menu.find("新建沙盒世界"), std::string::npos);
        EXPECT_EQ(menu.find("New sandbox world"), std::string::npos);
    }
}
