// The wall behind the ground, through the real game: in level 1 and in a new sandbox world it
// stands in the columns with solid ground, from the world's lower limit up to the column's
// highest solid block.
#include <map>

#include "game/core/GameService.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/CaveWall.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/WorldSurface.hpp"
#include "support/GameFixture.hpp"

namespace {

class CaveWallTest : public GameFixture {
  protected:
    // Per column: the lowest and the highest cell of wall.
    std::map<int, std::pair<int, int>> WallColumns() {
        std::map<int, std::pair<int, int>> columns;
        CaveWall* wall = scene().FindObjectOfType<CaveWall>();
        EXPECT_NE(wall, nullptr);
        if (!wall) {
            return columns;
        }
        for (const auto& ref : wall->chunks()) {
            const CaveWallChunk* chunk = ref.Get();
            const engine::Vector3 at = chunk->gameObject()->position();
            for (int x = 0; x < CaveWallChunk::kSize; ++x) {
                const int rows = chunk->rows[static_cast<size_t>(x)];
                if (rows == 0) {
                    continue;
                }
                const int column = static_cast<int>(at.x) + x;
                const int low = static_cast<int>(at.y);
                const int high = low + rows - 1;
                auto [it, added] = columns.emplace(column, std::pair{low, high});
                it->second = {std::min(it->second.first, low), std::max(it->second.second, high)};
            }
        }
        return columns;
    }
};

TEST_F(CaveWallTest, TheWallStandsUnderTheHighestSolidBlockOfEveryColumn) {
    for (bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "a new sandbox world" : "level 1");
        StartGame();
        MapManager* map = Manager<MapManager>();
        if (sandbox) {
            map->LoadSandBoxMap(false);
            Service<GameService>()->GameProcessing(true);
        } else {
            Service<GameService>()->GameProcessing(false);
            map->ReSetMap();
        }
        eng->RunFrames(3);
        const auto columns = WallColumns();
        ASSERT_FALSE(columns.empty());
        const ItemService* items = Service<ItemService>();
        auto surface = [&](int x) {
            const float fx = static_cast<float>(x);
            if (const ChunkStreamer* streamer = map->GetChunkStreamer()) {
                return WorldSurface::SurfacePoint(
                    streamer->store(),
                    [items](int id) {
                        const ItemConfig* c = items->GetItemConfig(id);
                        return c && c->IsCollider != 0;
                    },
                    fx);
            }
            return WorldSurface::SurfacePoint(map->mapRoot.Get(), fx);
        };
        for (const auto& [x, cells] : columns) {
            // The point a player stands on is the cell over the highest solid block.
            EXPECT_EQ(cells.second, static_cast<int>(surface(x).y) - 1) << "column " << x;
            EXPECT_LE(cells.first, map->mapLowerLimit) << "column " << x;
        }
        StopGame();
    }
}

}  // namespace
