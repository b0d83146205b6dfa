#include "game/world/WorldSurface.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "game/world/BaseBlock.hpp"

namespace WorldSurface {
namespace {

// Shaves float noise off the cell edges, so blocks side by side never count as overlapping.
constexpr float kEdgeTolerance = 1e-3f;
constexpr float kHalfCell = 0.5f;

// Structures (trees) hold their blocks as children, so the walk goes all the way down.
void ForEachSolidBlock(const engine::GameObject* root,
                       const std::function<void(engine::Vector3)>& visit) {
    if (!root) {
        return;
    }
    for (const engine::GameObject* child : root->children()) {
        const BaseBlock* block = child->GetComponent<BaseBlock>();
        if (block && block->active && block->itemConfig.IsCollider == 1) {
            visit(child->position());
        }
        ForEachSolidBlock(child, visit);
    }
}

}  // namespace

engine::Vector3 SurfacePoint(const engine::GameObject* mapRoot, float x) {
    const float column = std::nearbyint(x);
    float top = std::numeric_limits<float>::lowest();
    ForEachSolidBlock(mapRoot, [&](engine::Vector3 at) {
        if (std::nearbyint(at.x) == column) {
            top = std::max(top, std::nearbyint(at.y));
        }
    });
    return {column, top == std::numeric_limits<float>::lowest() ? 0.0f : top + 1.0f, 0.0f};
}

bool SolidBlockOverlaps(const engine::GameObject* mapRoot, engine::Vector2 min,
                        engine::Vector2 max) {
    bool overlaps = false;
    ForEachSolidBlock(mapRoot, [&](engine::Vector3 at) {
        overlaps = overlaps || (at.x - kHalfCell < max.x - kEdgeTolerance &&
                                at.x + kHalfCell > min.x + kEdgeTolerance &&
                                at.y - kHalfCell < max.y - kEdgeTolerance &&
                                at.y + kHalfCell > min.y + kEdgeTolerance);
    });
    return overlaps;
}

}  // namespace WorldSurface
