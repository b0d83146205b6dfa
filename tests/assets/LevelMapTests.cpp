// The shipped level maps, through the real game: the map service holds every one in order; every
// map keeps the rules a level needs (solid ground under the start, blocks on the grid and one to
// a cell, items the item table knows, at least one key block and one hostile, nothing it needs
// sealed in bedrock); every map is exactly what tools/build_levels.py makes of its text grid;
// and a map copied into the world with its blocks initialised holds a creature on its ground.
//
// The grids are read here in C++ rather than by running the script, so the check needs no
// Python on the machine that runs the tests.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/LevelReachability.hpp"
#include "engine/Engine.hpp"
#include "engine/physics/CapsuleCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserData.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"
#include "support/GameFixture.hpp"

using engine::GameObject;
using engine::Json;
using engine::Vector3;

namespace {

// Compared with ItemConfig::ItemType in two places, where the reachability layout is filled and
// where the rules of a level are checked, so both mean the same blocks by "key".
constexpr int kKeyItemType = 3;
// A "cache" cell of the grids is this treasure block with a structure of its own.
constexpr int kTreasureItem = 5;

// The path is built on the first call and kept for the whole run, so the returned reference stays
// valid. Its parent is the levels folder that holds the built maps.
const std::filesystem::path& Sources() {
    static const std::filesystem::path dir =
        std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / "levels" / "src";
    return dir;
}

// One spelling serves the map file, its grid file, the map object and the test suffix. Changing it
// here means renaming all of them.
std::string MapName(int level) {
    return "Map_" + std::to_string(level);
}

// The levels the game ships, by number: one per map file Map_<n>.json.
std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    for (const auto& entry : std::filesystem::directory_iterator(Sources().parent_path())) {
        const std::string stem = entry.path().stem().string();
        // rfind with position 0 matches only a prefix, and substr(4) drops "Map_", so "Map_12"
        // gives 12. A stem with no digit right after the prefix makes stoi throw.
        if (entry.path().extension() == ".json" && stem.rfind("Map_", 0) == 0) {
            levels.push_back(std::stoi(stem.substr(4)));
        }
    }
    // Directory order is unspecified, and sorting names as text would put Map_10 before Map_2. The
    // map service's list is compared index by index with this numeric order.
    std::sort(levels.begin(), levels.end());
    return levels;
}

// Hostility is decided by the pool type alone, so the rules test can hold a creature's name
// against it as an independent fact.
bool IsHostile(ePoolType type) {
    return type == ePoolType::Enemey_0 || type == ePoolType::Enemey_1 ||
           type == ePoolType::Enemey_2;
}

using Cell = level_reach::Cell;

// A position on the whole-number grid as its cell; false when it is off the grid.
bool ToCell(Vector3 p, Cell& cell) {
    // Rounds first, then compares exactly: x = 2.5 rounds to 3, and 3 differs from 2.5, so the
    // result is false. The cell is filled in even then, and a caller that carries on uses the
    // nearest one.
    cell = {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    return p.x == static_cast<float>(cell.first) && p.y == static_cast<float>(cell.second) &&
           p.z == 0.0f;
}

// What a character of the grids stands for (assets/levels/src/legend.txt).
struct LegendEntry {
    std::string kind;  // air, start, block, cache, enemy, neutral
    std::string value;
};

std::string TrimRight(std::string line) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
        // The cast matters for bytes above 127: where char is signed they are negative, and
        // isspace is undefined for such values.
        line.pop_back();
    }
    return line;
}

std::map<char, LegendEntry> ReadLegend() {
    // The space has to be entered by hand, because reading a field with >> skips blanks and so no
    // legend line could name it.
    std::map<char, LegendEntry> legend{{' ', {"air", ""}}};
    std::ifstream in(Sources() / "legend.txt");
    EXPECT_TRUE(in) << "no legend";
    std::string line;
    while (std::getline(in, line)) {
        if (TrimRight(line).empty() || line[0] == ';') {
            continue;
        }
        std::istringstream fields(line);
        std::string character;
        LegendEntry entry;
        // Fields are split on blanks, and a line with only two of them leaves the value empty. A
        // first field longer than one character is reported below, yet its first character is
        // still entered.
        fields >> character >> entry.kind >> entry.value;
        EXPECT_EQ(character.size(), 1u) << line;
        legend[character[0]] = entry;
    }
    return legend;
}

std::filesystem::path GridOf(int level) {
    return Sources() / (MapName(level) + ".txt");
}

// The grid rows of a map source: the lines after the first "---", trailing blank rows dropped.
std::vector<std::string> ReadGrid(const std::filesystem::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << "no grid " << file;
    std::vector<std::string> rows;
    bool inGrid = false;
    std::string line;
    while (std::getline(in, line)) {
        if (inGrid) {
            rows.push_back(TrimRight(line));
        } else {
            // Compared untrimmed, so the separator must be exactly three dashes. Once the grid has
            // begun this test no longer runs, and a later "---" line would be read as a row of
            // cells.
            inGrid = line == "---";
        }
    }
    // Only blank rows at the end go. One in the middle must stay, because a row's index gives the
    // height of its cells.
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

class LevelMapTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Maps, item table, templates and player are all read from the running game, so it is
        // started anew for each test.
        StartGame();
    }
    MapService* maps() { return Service<MapService>(); }
    ItemService* items() { return Service<ItemService>(); }

    // The children the build script writes for a grid, in its order: reading order, top row
    // first; blocks start from the template of their pool kind, creatures from theirs.
    Json ChildrenOfGrid(const std::filesystem::path& file) {
        const std::map<char, LegendEntry> legend = ReadLegend();
        const std::vector<std::string> rows = ReadGrid(file);
        int startRow = -1;
        int startColumn = -1;
        // A pass of its own, because every position is measured from the start cell and rows above
        // it are written first. If several rows hold '@', the lowest one counts.
        for (size_t r = 0; r < rows.size(); ++r) {
            if (size_t c = rows[r].find('@'); c != std::string::npos) {
                startRow = static_cast<int>(r);
                startColumn = static_cast<int>(c);
            }
        }
        EXPECT_GE(startRow, 0) << "no start cell";
        Json children = Json::array();
        std::map<std::string, int> counts;
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                auto entry = legend.find(rows[r][c]);
                if (entry == legend.end()) {
                    ADD_FAILURE() << "unknown character '" << rows[r][c] << "' in row " << r + 1;
                    continue;
                }
                const auto& [kind, value] = entry->second;
                // Columns grow to the right like x, but rows grow downwards while y grows upwards,
                // hence the swapped subtraction. With the start in row 5, column 10, the cell in
                // row 7, column 12 becomes (2, -2).
                Json position = Json::array(
                    {static_cast<int>(c) - startColumn, startRow - static_cast<int>(r)});
                // Air and the start cell match neither branch and so add no child.
                if (kind == "block" || kind == "cache") {
                    const int id = kind == "cache" ? kTreasureItem : std::stoi(value);
                    const std::string pool(ToString(ItemService::BlockPoolType(id)));
                    const std::string templ = "templates/pool/" + pool + ".json";
                    const Json* doc = eng->templates().Document(templ);
                    EXPECT_NE(doc, nullptr) << templ;
                    // The component type is taken from the template's first component, so the
                    // block component has to stand first there. Without a template the type is
                    // null, and the failure is already recorded above.
                    const Json type = doc ? (*doc)["components"][0]["type"] : Json();
                    Json component = {{"type", type}, {"itemID", id}};
                    if (kind == "cache") {
                        component["randomBlockTemplate"] = "asset:templates/structures/" + value;
                    }
                    children.push_back({{"template", templ},
                                        {"position", position},
                                        {"components", Json::array({component})}});
                } else if (kind == "enemy" || kind == "neutral") {
                    // LayoutOf recognises hostiles by this prefix, and the rules test demands
                    // "Enemy" in the name of each hostile and of no neutral.
                    const std::string prefix = kind == "enemy" ? "Enemy_" : "";
                    // The number counts creatures of the same value in reading order, starting at
                    // 1 because the counter is raised before use: the second one of a value ends
                    // in _2.
                    children.push_back(
                        {{"template", "templates/creatures/" + value + ".json"},
                         {"name", prefix + value + "_" + std::to_string(++counts[value])},
                         {"position", position}});
                }
            }
        }
        return children;
    }

    // How the real player moves and reaches, from the game as it runs.
    level_reach::Tuning PlayerTuning() {
        const Player* player = Manager<PlayerManager>()->GetPlayer();
        level_reach::Tuning tuning;
        tuning.runSpeed = player->maxRunSpeed;
        tuning.jumpHeight = player->jumpHeight;
        // Gravity's y is negative when it pulls down, and the tuning takes the pull as a positive
        // number.
        tuning.gravity = -engine::Physics2D::gravity().y;
        const auto* body = player->gameObject()->GetComponent<engine::CapsuleCollider2D>();
        tuning.bodyWidth = body->size().x;
        tuning.bodyHeight = body->size().y;
        tuning.tapReach = player->clickRaduis;
        tuning.attackReach = player->attackRadius;
        const Json* tnt = eng->templates().Document("templates/pool/Block_TNT.json");
        // The radius 2 stands in both when the template is not found and when its first component
        // does not set burstRadius.
        tuning.blastRadius = tnt ? (*tnt)["components"][0].value("burstRadius", 2.0f) : 2.0f;
        return tuning;
    }

    // A map's children (as the build script writes them) as the reachability check sees them.
    level_reach::Layout LayoutOf(const Json& children) {
        level_reach::Layout layout;
        for (const Json& child : children) {
            // Children carry their position as [x, y] whole numbers relative to the start, so the
            // start is cell (0, 0) in the layout too.
            const Cell cell{child["position"][0].get<int>(), child["position"][1].get<int>()};
            // ChildrenOfGrid gives components to blocks only, so a child without them is a
            // creature. Neutral ones are dropped, since winning does not depend on reaching them.
            if (!child.contains("components")) {
                if (child.value("name", std::string()).rfind("Enemy_", 0) == 0) {
                    layout.hostiles.push_back(cell);
                }
                continue;
            }
            const int id = child["components"][0]["itemID"];
            const ItemConfig* config = items()->GetItemConfig(id);
            if (!config) {
                ADD_FAILURE() << "item " << id << " is not in the item table";
                continue;
            }
            const ePoolType pool = ItemService::BlockPoolType(id);
            // The flags are filled by position: collider, breakable, climbable, harmful,
            // explosive. Reordering the fields of the layout's block type would silently mix them
            // up here.
            layout.blocks[cell] = {config->IsCollider != 0, config->CanDestroy != 0,
                                   pool == ePoolType::Block_Climb, pool == ePoolType::Block_Harm,
                                   pool == ePoolType::Block_TNT};
            // A key block is listed in addition to its entry among the blocks, so it still
            // obstructs and breaks like the others.
            if (config->ItemType == kKeyItemType) {
                layout.keys.push_back(cell);
            }
        }
        return layout;
    }
};

TEST_F(LevelMapTest, TheMapServiceHoldsEveryShippedLevelInOrder) {
    const std::vector<int> levels = ShippedLevels();
    // Must stop the test when the counts differ, because the loop indexes the service's templates
    // by the position in this list.
    ASSERT_EQ(maps()->GetMapCount(), static_cast<int>(levels.size()));
    GameObject* parent = scene().CreateGameObject("Level");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int level = levels[i];
        EXPECT_EQ(maps()->mapTemplates[i]->name(), MapName(level));
        // GetCurrentMapObject is given only the parent, so the level wanted has to be in the user
        // data before the call.
        maps()->userData->level = level;
        GameObject* copy = maps()->GetCurrentMapObject(parent);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), MapName(level));
    }
}

// The parameter is a level number from ShippedLevels, so each TEST_P below runs once per map file
// and reports under that map's name.
class EveryLevelMap : public LevelMapTest, public ::testing::WithParamInterface<int> {
  protected:
    GameObject* Template() {
        // Searched by name rather than by index, so these tests do not depend on the service's
        // order, which has its own test.
        for (const auto& map : maps()->mapTemplates) {
            if (map->name() == MapName(GetParam())) {
                return map.Get();
            }
        }
        ADD_FAILURE() << "no template " << MapName(GetParam());
        return nullptr;
    }
};

TEST_P(EveryLevelMap, KeepsTheRulesOfALevel) {
    ASSERT_NE(Template(), nullptr);
    std::map<Cell, const ItemConfig*> blocks;
    std::vector<Cell> keys;
    std::vector<Cell> creatures;
    std::vector<Cell> hostiles;
    for (GameObject* child : Template()->children()) {
        SCOPED_TRACE(child->name());
        Cell cell;
        EXPECT_TRUE(ToCell(child->position(), cell))
            << "off the grid at " << child->position().x << ", " << child->position().y;
        const std::vector<BaseBlock*> parts = child->GetComponents<BaseBlock>();
        if (!parts.empty()) {
            // Stops this map's test at once, since the checks that follow look only at the first
            // block component.
            ASSERT_EQ(parts.size(), 1u) << "a block with two block components";
            const int id = parts[0]->itemID;
            const ItemConfig* config = items()->GetItemConfig(id);
            ASSERT_NE(config, nullptr) << "item " << id << " is not in the item table";
            // The template decides which pool a broken block returns to.
            EXPECT_EQ(ItemService::FixBlockObjectName(child->name()),
                      ToString(ItemService::BlockPoolType(id)))
                << "item " << id;
            // emplace refuses a cell that is already taken, so the first block stays in the map
            // and the second is reported.
            EXPECT_TRUE(blocks.emplace(cell, config).second)
                << "two blocks in " << cell.first << ", " << cell.second;
            if (config->ItemType == kKeyItemType) {
                keys.push_back(cell);
            }
        } else if (OrganismBase* creature = child->GetComponent<OrganismBase>()) {
            const bool hostile = IsHostile(creature->poolType);
            EXPECT_EQ(child->name().find("Enemy") != std::string::npos, hostile)
                << "a hostile's name, and only a hostile's, holds \"Enemy\"";
            creatures.push_back(cell);
            if (hostile) {
                hostiles.push_back(cell);
            }
        } else {
            ADD_FAILURE() << "neither a block nor a creature";
        }
    }
    auto solid = [&](int x, int y) {
        // An empty cell and a block without a collider both count as open, so neither can serve as
        // ground or bury a creature.
        auto it = blocks.find({x, y});
        return it != blocks.end() && it->second->IsCollider != 0;
    };
    EXPECT_TRUE(solid(0, -1)) << "no ground under the start";
    // The start cell and the one above it must both be open. Creatures get the same two-cell test
    // below.
    EXPECT_FALSE(solid(0, 0) || solid(0, 1)) << "the start is inside a block";
    for (const Cell& c : creatures) {
        EXPECT_FALSE(solid(c.first, c.second) || solid(c.first, c.second + 1))
            << "a creature inside a block at " << c.first << ", " << c.second;
    }
    EXPECT_FALSE(keys.empty()) << "no key block";
    EXPECT_FALSE(hostiles.empty()) << "no hostile";
}

// The map as the check left it, for a failure's message: 'o' where the player can be, ':' a
// block it can break, '#' one it cannot, 'K' and 'E' the key blocks and hostiles out of reach.
std::string Picture(const level_reach::Layout& layout, const level_reach::Result& reach) {
    // The bounds begin at 0, so the start cell is in the picture even if all blocks lie to one
    // side of it.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& [cell, block] : layout.blocks) {
        minX = std::min(minX, cell.first);
        maxX = std::max(maxX, cell.first);
        minY = std::min(minY, cell.second);
        maxY = std::max(maxY, cell.second);
    }
    auto in = [](const std::vector<Cell>& cells, Cell c) {
        return std::find(cells.begin(), cells.end(), c) != cells.end();
    };
    std::string out;
    // Text runs from the top down, so the highest y comes first. One extra row above the highest
    // block shows a player standing on top of the map.
    for (int y = maxY + 1; y >= minY; --y) {
        for (int x = minX; x <= maxX; ++x) {
            const Cell c{x, y};
            char ch = '.';
            // The order decides what a cell shows: a key block out of reach is also a block, so it
            // is tested first, and a broken cell the player then entered shows 'o', not ':'. A dot
            // means an empty cell or a breakable block left unbroken.
            if (in(reach.keysLeft, c)) {
                ch = 'K';
            } else if (in(reach.hostilesLeft, c)) {
                ch = 'E';
            } else if (reach.stood.count(c)) {
                ch = 'o';
            } else if (auto it = layout.blocks.find(c); it != layout.blocks.end()) {
                ch = reach.broken.count(c) ? ':' : it->second.breakable ? '.' : '#';
            }
            out += ch;
        }
        out += '\n';
    }
    return out;
}

TEST_P(EveryLevelMap, CanBeWonByThePlayerAsItMoves) {
    // The layout comes from the text grid, not the shipped file. IsBuiltFromItsTextGrid ties the
    // two together, so a stale map fails there, not here.
    const level_reach::Layout layout = LayoutOf(ChildrenOfGrid(GridOf(GetParam())));
    const level_reach::Result reach = level_reach::Explore(layout, PlayerTuning());
    if (!reach.Winnable()) {
        ADD_FAILURE() << "where the player can get to:\n" << Picture(layout, reach);
    }
    for (const Cell& c : reach.keysLeft) {
        ADD_FAILURE() << "the key block at " << c.first << ", " << c.second << " cannot be broken";
    }
    for (const Cell& c : reach.hostilesLeft) {
        ADD_FAILURE() << "the hostile at " << c.first << ", " << c.second << " cannot be reached";
    }
}

TEST_P(EveryLevelMap, IsBuiltFromItsTextGrid) {
    const std::string path = "levels/" + MapName(GetParam()) + ".json";
    const Json* doc = eng->templates().Document(path);
    ASSERT_NE(doc, nullptr) << path;
    EXPECT_EQ(doc->value("name", std::string()), MapName(GetParam()));
    const Json expected = ChildrenOfGrid(GridOf(GetParam()));
    const Json& children = (*doc)["children"];
    const std::string stale = path + " is stale: run tools/build_levels.py";
    ASSERT_EQ(children.size(), expected.size()) << stale;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Order counts as well as content. The first mismatch ends the test, because one inserted
        // child shifts all those after it and would repeat the same failure.
        ASSERT_EQ(children[i], expected[i]) << stale << " (child " << i << ")";
    }
}

TEST_P(EveryLevelMap, HoldsThePlayerOnItsGroundAtTheStart) {
    MapManager* mapManager = Manager<MapManager>();
    // The level has to be chosen before ReSetMap, which is expected to leave the map of that level
    // under mapRoot.
    maps()->userData->level = GetParam();
    Service<GameService>()->GameProcessing(false);
    mapManager->ReSetMap();
    GameObject* map = mapManager->mapRoot.Get();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name(), MapName(GetParam()));
    // Every creature has left the map for the root its name calls for.
    for (GameObject* child : map->children()) {
        EXPECT_EQ(child->GetComponent<OrganismBase>(), nullptr) << child->name();
    }
    // Counted before the game runs on, so that a creature lost during the two seconds below shows
    // as a smaller number.
    const size_t hostiles = mapManager->monsterRoot->childCount();
    const size_t neutrals = mapManager->neutralRoot->childCount();
    EXPECT_GT(hostiles, 0u);
    for (GameObject* creature : mapManager->monsterRoot->children()) {
        EXPECT_NE(creature->name().find("Enemy"), std::string::npos) << creature->name();
    }

    GameObject* player = Manager<PlayerManager>()->GetPlayer()->gameObject();
    RunSeconds(2.0);
    // The start is at height 0 with its ground block one cell lower, so a player below -1 has sunk
    // through that block.
    EXPECT_GE(player->position().y, -1.0f) << "fell through the start";
    EXPECT_TRUE(Service<GameService>()->IsProcessing());
    // No creature of the map starts over a pit.
    EXPECT_EQ(mapManager->monsterRoot->childCount(), hostiles);
    EXPECT_EQ(mapManager->neutralRoot->childCount(), neutrals);
    for (GameObject* root : {mapManager->monsterRoot.Get(), mapManager->neutralRoot.Get()}) {
        for (GameObject* creature : root->children()) {
            EXPECT_GT(creature->position().y, mapManager->deadZoneY) << creature->name();
        }
    }
}

TEST_F(LevelMapTest, TheReachabilityCheckFailsALevelSealedInBedrock) {
    // This grid lies among the test fixtures, outside the shipped levels, and shows that the check
    // used by CanBeWonByThePlayerAsItMoves is able to fail.
    const std::filesystem::path sealed = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                         "tests" / "assets" / "fixtures" / "Map_9_sealed.txt";
    const level_reach::Result reach =
        level_reach::Explore(LayoutOf(ChildrenOfGrid(sealed)), PlayerTuning());
    EXPECT_FALSE(reach.Winnable());
    // The tower's treasure and the two hostiles beyond the keep.
    EXPECT_EQ(reach.keysLeft, (std::vector<Cell>{{47, 8}}));
    // Cells are relative to the start: (46, 8) is 46 columns to the right and 8 rows up. The lists
    // are compared in order, and hostiles enter the layout in reading order, top row first.
    EXPECT_EQ(reach.hostilesLeft, (std::vector<Cell>{{46, 8}, {51, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevelMap, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // A test suffix must be unique and hold only letters, digits and
                             // underscores, which Map_<n> satisfies.
                             return MapName(info.param);
                         });

}  // namespace
