/*
 * Gathers unit cells by chunk and material and covers the solid cells of each such group with
 * larger rectangle fixtures on a chunk body. Add and Remove change the owners of a cell and mark
 * the group dirty; the fixtures follow in Rebuild, except that a group losing its last cell is
 * dropped at once. One fixture can stand for many colliders, so it carries a tagged pointer to its
 * Group, from which OwnersAt and OwnersOverlapping find the colliders behind a contact.
 * ForEachCell reads the cells instead of the fixtures and so is up to date even before a Rebuild.
 */
#include "engine/physics/ChunkShapeSet.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/ShapeList.hpp"

namespace engine {
namespace {

constexpr int kCells = ChunkShapeSet::kSide * ChunkShapeSet::kSide;
// How far a cell's box reaches from its centre: half a unit and Box2D's polygon skin.
constexpr float kReach = 0.5f + b2_polygonRadius;

// A rectangle of cells, [x0, x1) x [y0, y1), packed so that lists of them sort and compare.
struct Rect {
    int x0, y0, x1, y1;
    // Each edge takes one byte, so kSide has to stay below 256. {1, 2, 4, 3} packs to 0x03040201;
    // sorting by key therefore orders by the top edge first.
    uint32_t Key() const { return static_cast<uint32_t>(x0 | y0 << 8 | x1 << 16 | y1 << 24); }
    static Rect FromKey(uint32_t key) {
        return {static_cast<int>(key & 0xff), static_cast<int>(key >> 8 & 0xff),
                static_cast<int>(key >> 16 & 0xff), static_cast<int>(key >> 24)};
    }
};

// Rows lie one after another; CellBox undoes this with % and /.
int Index(int x, int y) {
    return y * ChunkShapeSet::kSide + x;
}

}  // namespace

// The cells of one material in one chunk. Fixtures, slots and dirty_ all hold its plain address,
// so it must not move: the chunk owns it through a unique_ptr, which lets the list of groups grow
// without moving it.
struct ChunkShapeSet::Group {
    Material material;
    Vector2 origin;
    uint64_t chunk = 0;
    b2Body* body = nullptr;
    std::array<CellOwners, kCells> cells;
    // The number of cells with at least one owner, not the number of owners; at 0 the group is
    // dropped.
    int solid = 0;
    // True while the group stands in dirty_, so that it is listed there only once.
    bool dirty = false;
    std::vector<std::pair<uint32_t, b2Fixture*>> rectangles;  // sorted by key

    // The tag bit tells a rectangle fixture from one whose user data means something else; the
    // latter gives null. This relies on the alignment of Group leaving that bit of its address
    // zero.
    static Group* Of(const b2Fixture* fixture) {
        uintptr_t data = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
        return (data & kRectangleTag) ? reinterpret_cast<Group*>(data & ~kRectangleTag) : nullptr;
    }
    // The cells a rectangle fixture covers, read back from its corners. SetAsBox puts the
    // lower left corner first and the upper right third; corners lie on half units no lower
    // than -0.5, so adding one and truncating rounds them without a library call.
    static Rect RectOf(const b2Fixture* fixture) {
        // For the cells 2 to 4 of the bottom row the corners are (1.5, -0.5) and (4.5, 0.5);
        // adding one and truncating gives the rectangle {2, 0, 5, 1}.
        const auto* box =
            static_cast<const b2PolygonShape*>(const_cast<b2Fixture*>(fixture)->GetShape());
        b2Vec2 lo = box->m_vertices[0];
        b2Vec2 hi = box->m_vertices[2];
        return {static_cast<int>(lo.x + 1.0f), static_cast<int>(lo.y + 1.0f),
                static_cast<int>(hi.x + 1.0f), static_cast<int>(hi.y + 1.0f)};
    }
    b2Transform Transform() const {
        b2Transform xf;
        xf.Set(ToB2(origin), 0.0f);
        return xf;
    }
};

// A single owner sits in first_ and more_ stays empty, so it costs no allocation. There is no
// check for duplicates: an owner added twice has to be removed twice.
void ChunkShapeSet::CellOwners::Add(Collider2D* owner) {
    if (!first_.collider) {
        first_ = {owner, owner->id()};
    } else {
        more_.push_back({owner, owner->id()});
    }
}

bool ChunkShapeSet::CellOwners::Remove(Collider2D* owner) {
    if (first_.collider == owner) {
        // The next owner moves up, so first_ is empty only when the cell has no owner left.
        first_ = more_.empty() ? Owner{} : more_.front();
        if (!more_.empty()) {
            more_.erase(more_.begin());
        }
        return true;
    }
    auto it = std::find_if(more_.begin(), more_.end(),
                           [owner](const Owner& o) { return o.collider == owner; });
    if (it == more_.end()) {
        return false;
    }
    more_.erase(it);
    return true;
}

ChunkShapeSet::ChunkShapeSet(PhysicsWorld& world) : world_(world) {}

// Box2D takes the fixtures and bodies along when the world goes.
ChunkShapeSet::~ChunkShapeSet() = default;

// x and y count cells from the chunk's origin and must lie in [0, kSide), as they index the cells
// unchecked. The slot returned is good while its group lives, which is at least as long as this
// owner holds the cell.
ChunkShapeSet::Slot ChunkShapeSet::Add(Collider2D* owner, Vector2 origin, int x, int y,
                                       const Material& material) {
    uint64_t key = PhysicsWorld::ChunkKey(origin);
    Chunk& chunk = chunks_[key];
    // Only cells of equal material share a group, because a fixture has one friction and one
    // restitution, and LayerOf reads the layer from the group.
    auto it = std::find_if(chunk.groups.begin(), chunk.groups.end(),
                           [&](const auto& g) { return g->material == material; });
    Group* group = nullptr;
    if (it == chunk.groups.end()) {
        auto made = std::make_unique<Group>();
        made->material = material;
        made->origin = origin;
        made->chunk = key;
        // Each group acquires a body once here and releases it once in DropGroup.
        made->body = world_.AcquireChunkBody(origin);
        group = made.get();
        chunk.groups.push_back(std::move(made));
    } else {
        group = it->get();
    }
    int index = Index(x, y);
    CellOwners& cell = group->cells[index];
    // Only the first owner changes the solid outline; a further one on the same cell needs no
    // rebuild. The test must come before cell.Add, after which the cell is not empty.
    if (cell.empty()) {
        ++group->solid;
        if (!group->dirty) {
            group->dirty = true;
            dirty_.push_back(group);
        }
    }
    cell.Add(owner);
    // Box2D wakes nothing under a new fixture, and the rectangle comes only with the next
    // step: a body asleep where the cell appears is woken now, as a block of its own would be.
    b2Vec2 lo = ToB2(origin) + b2Vec2(static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f);
    b2AABB box{lo - b2Vec2(b2_aabbExtension, b2_aabbExtension),
               lo + b2Vec2(1.0f + b2_aabbExtension, 1.0f + b2_aabbExtension)};
    world_.WakeSleepersIn({&box, 1});
    return {group, index};
}

void ChunkShapeSet::Remove(Collider2D* owner, Slot slot) {
    Group* group = slot.group;
    CellOwners& cell = group->cells[slot.index];
    // If the owner was not here, or others still hold the cell, the outline stays as it is.
    if (!cell.Remove(owner) || !cell.empty()) {
        return;
    }
    if (--group->solid == 0) {
        // The chunk's last cell of this material: its body may go with it right now.
        DropGroup(group);
        // DropGroup has freed the group, so nothing below may touch it.
        return;
    }
    if (!group->dirty) {
        group->dirty = true;
        dirty_.push_back(group);
    }
}

void ChunkShapeSet::DropGroup(Group* group) {
    // As in RebuildGroup, the drain comes before the first fixture is destroyed and is left out
    // when there is none.
    if (!group->rectangles.empty()) {
        world_.DrainPendingProxies();
    }
    for (const auto& [key, fixture] : group->rectangles) {
        group->body->DestroyFixture(fixture);
    }
    world_.ReleaseChunkBody(group->body);
    // dirty_ holds plain pointers. Left in the list, this one would dangle after the erase below
    // and Rebuild would follow it.
    std::erase(dirty_, group);
    auto chunk = chunks_.find(group->chunk);
    // This frees the group, which is why its chunk is looked up beforehand.
    std::erase_if(chunk->second.groups, [group](const auto& g) { return g.get() == group; });
    // Empty chunks do not stay in the map, so its size, which ForEachCell compares against, counts
    // only chunks with cells.
    if (chunk->second.groups.empty()) {
        chunks_.erase(chunk);
    }
}

void ChunkShapeSet::Rebuild() {
    for (Group* group : dirty_) {
        group->dirty = false;
        RebuildGroup(*group);
    }
    dirty_.clear();
}

void ChunkShapeSet::RebuildGroup(Group& group) {
    // Rows first, so that a floor is one face; a run grows upwards while the row above has
    // exactly the same run, which keeps every top face whole.
    std::array<bool, kCells> taken{};
    // True for a solid cell that no rectangle covers yet. Columns outside the chunk count as not
    // free, which ends a run at the border; the row is not checked, so callers must keep it in
    // range.
    auto free = [&](int x, int y) {
        return x >= 0 && x < kSide && !taken[Index(x, y)] && !group.cells[Index(x, y)].empty();
    };
    std::vector<uint32_t> wanted;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (!free(x, y)) {
                continue;
            }
            int x1 = x;
            while (free(x1, y)) {
                ++x1;
            }
            int y1 = y + 1;
            // The row must be free over the whole run and not free just beside it. With cells 0 to
            // 3 below and 0 to 3 above, both rows join into one rectangle; with 0 to 4 above, the
            // upper row is left to form its own run.
            auto sameRun = [&](int row) {
                for (int i = x; i < x1; ++i) {
                    if (!free(i, row)) {
                        return false;
                    }
                }
                return !free(x - 1, row) && !free(x1, row);
            };
            while (y1 < kSide && sameRun(y1)) {
                ++y1;
            }
            for (int j = y; j < y1; ++j) {
                for (int i = x; i < x1; ++i) {
                    taken[Index(i, j)] = true;
                }
            }
            wanted.push_back(Rect{x, y, x1, y1}.Key());
            // The ++x of the loop then lands on x1, the first cell past the run.
            x = x1 - 1;
        }
    }
    std::sort(wanted.begin(), wanted.end());

    // Only rectangles that changed are replaced.
    std::vector<std::pair<uint32_t, b2Fixture*>> kept;
    bool drained = false;
    auto next = wanted.begin();
    // Both lists are sorted by key, so a single pass finds the old rectangles that are still
    // wanted.
    for (const auto& [key, fixture] : group.rectangles) {
        while (next != wanted.end() && *next < key) {
            ++next;
        }
        if (next != wanted.end() && *next == key) {
            kept.emplace_back(key, fixture);
            continue;
        }
        // Drained at most once for a group, and not at all if no fixture has to go.
        if (!drained) {
            world_.DrainPendingProxies();
            drained = true;
        }
        group.body->DestroyFixture(fixture);
    }
    b2FixtureDef def;
    def.friction = group.material.friction;
    def.restitution = group.material.bounciness;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&group) | kRectangleTag;
    size_t made = 0;
    for (uint32_t key : wanted) {
        // A kept rectangle already has its fixture. Otherwise `at` is the place where the new key
        // belongs, so the list stays sorted for the next rebuild.
        auto at = std::lower_bound(kept.begin(), kept.end(), key,
                                   [](const auto& r, uint32_t k) { return r.first < k; });
        if (at != kept.end() && at->first == key) {
            continue;
        }
        Rect r = Rect::FromKey(key);
        b2PolygonShape box;
        // Cell i is centred on i, hence the -1: {2, 0, 5, 1} gets half extents 1.5 and 0.5 around
        // (3, 0), reaching from 1.5 to 4.5 in x.
        box.SetAsBox(static_cast<float>(r.x1 - r.x0) * 0.5f, static_cast<float>(r.y1 - r.y0) * 0.5f,
                     b2Vec2(static_cast<float>(r.x0 + r.x1 - 1) * 0.5f,
                            static_cast<float>(r.y0 + r.y1 - 1) * 0.5f),
                     0.0f);
        def.shape = &box;
        // Box2D copies the shape into the fixture, so the local box may go out of scope.
        kept.insert(at, {key, group.body->CreateFixture(&def)});
        ++made;
    }
    world_.NoteProxyChanges(made);
    group.rectangles = std::move(kept);
}

// -1 for a fixture that is not one of these rectangles.
int ChunkShapeSet::LayerOf(const b2Fixture* fixture) {
    const Group* group = Group::Of(fixture);
    return group ? group->material.layer : -1;
}

void ChunkShapeSet::ForEachCell(const b2AABB& box, const CellVisitor& visit) const {
    auto visitGroup = [&](const Group& group) {
        b2Vec2 lo = box.lowerBound - ToB2(group.origin);
        b2Vec2 hi = box.upperBound - ToB2(group.origin);
        // Cell i reaches from i - kReach to i + kReach, so those touching the box run from ceil(lo
        // - kReach) to floor(hi + kReach). From 2.6 to 3.2, with a reach just over 0.5, only cell
        // 3 is left.
        int x0 = std::max(0, static_cast<int>(std::ceil(lo.x - kReach)));
        int y0 = std::max(0, static_cast<int>(std::ceil(lo.y - kReach)));
        int x1 = std::min(kSide - 1, static_cast<int>(std::floor(hi.x + kReach)));
        int y1 = std::min(kSide - 1, static_cast<int>(std::floor(hi.y + kReach)));
        if (x0 > x1 || y0 > y1) {
            return true;
        }
        b2Transform xf = group.Transform();
        b2PolygonShape cellBox;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const CellOwners& owners = group.cells[Index(x, y)];
                if (owners.empty()) {
                    continue;
                }
                cellBox.SetAsBox(0.5f, 0.5f, b2Vec2(static_cast<float>(x), static_cast<float>(y)),
                                 0.0f);
                // A visitor answering false ends the whole search, through visitGroup and
                // visitChunk. cellBox is refilled for the next cell, so a visitor that wants to
                // keep it needs a copy.
                if (!owners.ForEach(
                        [&](Collider2D* owner, uint64_t) { return visit(owner, cellBox, xf); })) {
                    return false;
                }
            }
        }
        return true;
    };
    auto visitChunk = [&](const Chunk& chunk) {
        for (const auto& group : chunk.groups) {
            if (!visitGroup(*group)) {
                return false;
            }
        }
        return true;
    };
    // Cells reach out of their chunk by half a unit and the skin.
    auto chunkOf = [](float v) {
        // Floor rather than truncation, so that -0.5 falls into chunk -1 and not into chunk 0.
        return static_cast<int64_t>(std::floor(v / static_cast<float>(kSide)));
    };
    int64_t cx0 = chunkOf(box.lowerBound.x - kReach), cx1 = chunkOf(box.upperBound.x + kReach);
    int64_t cy0 = chunkOf(box.lowerBound.y - kReach), cy1 = chunkOf(box.upperBound.y + kReach);
    // Compares the chunk positions under the box with the chunks that exist, so the shorter walk
    // is taken: 9 positions against 4 chunks goes through the map. visitGroup still cuts the cells
    // to the box.
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<int64_t>(chunks_.size())) {
        // A box wider than the world: every chunk is a candidate.
        for (const auto& [key, chunk] : chunks_) {
            if (!visitChunk(chunk)) {
                return;
            }
        }
        return;
    }
    for (int64_t cy = cy0; cy <= cy1; ++cy) {
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            Vector2 corner{static_cast<float>(cx * kSide), static_cast<float>(cy * kSide)};
            auto it = chunks_.find(PhysicsWorld::ChunkKey(corner));
            if (it != chunks_.end() && !visitChunk(it->second)) {
                return;
            }
        }
    }
}

const ChunkShapeSet::CellOwners& ChunkShapeSet::OwnersAt(const b2Fixture* fixture, Vector2 point) {
    // Static, so that the reference returned for a foreign fixture stays valid after the call.
    static const CellOwners kNone;
    const Group* group = Group::Of(fixture);
    if (!group) {
        return kNone;
    }
    Rect r = Group::RectOf(fixture);
    // A point on the rectangle's border can round to a cell outside it: for cells 2 to 4, a local
    // x of 4.5 gives 5, and the clamp brings it back to 4.
    Vector2 local = point - group->origin;
    // Cells are centred on integers. Truncating rounds wherever the result is not clamped to
    // the rectangle's first cell (never below 0) anyway.
    int x = std::clamp(static_cast<int>(local.x + 0.5f), r.x0, std::max(r.x0, r.x1 - 1));
    int y = std::clamp(static_cast<int>(local.y + 0.5f), r.y0, std::max(r.y0, r.y1 - 1));
    return group->cells[Index(x, y)];
}

// Tests cell by cell, as touching the rectangle does not mean touching each of its cells. `out` is
// added to, not cleared, and a collider owning several touched cells appears once for each.
void ChunkShapeSet::OwnersOverlapping(const b2Fixture* fixture, const b2Fixture* other,
                                      std::vector<Collider2D*>& out) {
    const Group* group = Group::Of(fixture);
    if (!group) {
        return;
    }
    Rect r = Group::RectOf(fixture);
    b2Transform xf = group->Transform();
    const b2Shape* shape = const_cast<b2Fixture*>(other)->GetShape();
    const b2Transform& otherXf = const_cast<b2Fixture*>(other)->GetBody()->GetTransform();
    b2PolygonShape cellBox;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            cellBox.SetAsBox(0.5f, 0.5f, b2Vec2(static_cast<float>(x), static_cast<float>(y)),
                             0.0f);
            for (int i = 0; i < shape->GetChildCount(); ++i) {
                if (b2TestOverlap(&cellBox, 0, shape, i, xf, otherXf)) {
                    group->cells[Index(x, y)].ForEach([&out](Collider2D* owner, uint64_t) {
                        out.push_back(owner);
                        return true;
                    });
                    // One overlapping child is enough; going on would list the cell's owners
                    // again.
                    break;
                }
            }
        }
    }
}

// The box is in the chunk's coordinates and has to be used together with `transform`. The slot's
// group must still be alive.
b2PolygonShape ChunkShapeSet::CellBox(Slot slot, b2Transform& transform) {
    transform = slot.group->Transform();
    b2PolygonShape box;
    box.SetAsBox(
        0.5f, 0.5f,
        b2Vec2(static_cast<float>(slot.index % kSide), static_cast<float>(slot.index / kSide)),
        0.0f);
    return box;
}

// Counts the fixtures as of the last Rebuild; cells added or removed in groups still dirty do not
// show yet.
size_t ChunkShapeSet::rectangleCount() const {
    size_t count = 0;
    for (const auto& [key, chunk] : chunks_) {
        for (const auto& group : chunk.groups) {
            count += group->rectangles.size();
        }
    }
    return count;
}

}  // namespace engine
