/*
 * Answers where the ground lies and whether a box hits it, from either the scene's block objects
 * or a block store. The scene versions walk the whole object tree for each question, while the
 * store versions look only at the column or cells concerned. Both end in the same two helpers,
 * PointOver and CellOverlaps, so the rules for standing height and touching edges are the same for
 * either source.
 */
#include "game/world/WorldSurface.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "game/world/BaseBlock.hpp"

namespace WorldSurface {
namespace {

// Shaves float noise off the cell edges, so blocks side by side never count as overlapping.
constexpr float kEdgeTolerance = 1e-3f;
constexpr float kHalfCell = 0.5f;
// How far up and down a store's column is searched: beyond anything a world is made or built to.
constexpr int kStoreSearchTop = 256;
constexpr int kStoreSearchBottom = -256;

// A cell at x = 2 reaches to 2.5: a box starting at 2.5 only touches it, as 2.5 > 2.501 fails,
// while one starting at 2.4 overlaps, as 2.5 > 2.401 holds. Both axes must overlap.
bool CellOverlaps(engine::Vector2 at, engine::Vector2 min, engine::Vector2 max) {
    return at.x - kHalfCell < max.x - kEdgeTolerance && at.x + kHalfCell > min.x + kEdgeTolerance &&
           at.y - kHalfCell < max.y - kEdgeTolerance && at.y + kHalfCell > min.y + kEdgeTolerance;
}

// A top block at y = 3 gives 4, the centre of the free cell above it.
engine::Vector3 PointOver(float column, std::optional<float> top) {
    return {column, top ? *top + 1.0f : 0.0f, 0.0f};
}

// Structures (trees) hold their blocks as children, so the walk goes all the way down.
void ForEachSolidBlock(const engine::GameObject* root,
                       const std::function<void(engine::Vector3)>& visit) {
    // A null root counts as a world without blocks.
    if (!root) {
        return;
    }
    for (const engine::GameObject* child : root->children()) {
        const BaseBlock* block = child->GetComponent<BaseBlock>();
        if (block && block->active && block->itemConfig.IsCollider == 1) {
            visit(child->position());
        }
        // Children are visited even when their parent is no solid block; the root itself is not
        // tested.
        ForEachSolidBlock(child, visit);
    }
}

}  // namespace

engine::Vector3 SurfacePoint(const engine::GameObject* mapRoot, float x) {
    const float column = std::nearbyint(x);
    std::optional<float> top;
    ForEachSolidBlock(mapRoot, [&](engine::Vector3 at) {
        // Both sides are rounded, so a block slightly off its whole unit still belongs to its
        // column.
        if (std::nearbyint(at.x) == column) {
            top =
                std::max(top.value_or(std::numeric_limits<float>::lowest()), std::nearbyint(at.y));
        }
    });
    return PointOver(column, top);
}

bool SolidBlockOverlaps(const engine::GameObject* mapRoot, engine::Vector2 min,
                        engine::Vector2 max) {
    bool overlaps = false;
    ForEachSolidBlock(mapRoot, [&](engine::Vector3 at) {
        // The walk cannot be stopped early, so a hit is kept and later blocks skip the test.
        overlaps = overlaps || CellOverlaps(at.xy(), min, max);
    });
    return overlaps;
}

engine::Vector3 SurfacePoint(const BlockStore& store, const SolidItem& solid, float x) {
    const float column = std::nearbyint(x);
    std::optional<int> top =
        store.TopY(static_cast<int>(column), kStoreSearchTop, kStoreSearchBottom, solid);
    return PointOver(column, top ? std::optional<float>(static_cast<float>(*top)) : std::nullopt);
}

bool SolidBlockOverlaps(const BlockStore& store, const SolidItem& solid, engine::Vector2 min,
                        engine::Vector2 max) {
    // Rounding outwards takes in every cell the box could reach: from 1.2 to 2.3 it tries 1, 2 and
    // 3, and CellOverlaps then rejects 3, which starts at 2.5.
    for (int x = static_cast<int>(std::floor(min.x)); x <= static_cast<int>(std::ceil(max.x));
         ++x) {
        for (int y = static_cast<int>(std::floor(min.y)); y <= static_cast<int>(std::ceil(max.y));
             ++y) {
            const engine::Vector2 at{static_cast<float>(x), static_cast<float>(y)};
            std::optional<int> id = store.Get(x, y);
            if (id && solid(*id) && CellOverlaps(at, min, max)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace WorldSurface
