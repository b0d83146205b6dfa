// The world's solid unit cells, merged per chunk into a few static rectangles.
//
// A world of blocks is mostly solid ground; a fixture per block would fill Box2D's broad phase
// and give a creature a contact per block it touches. Here each chunk keeps a grid of its solid
// cells (16 x 16, each cell centred on an integer point of the chunk's frame) and turns them
// into rectangles: maximal runs along a row, stacked while the rows above have the same run, so
// a floor is one flat face across its chunk. Cells of different materials (layer, friction,
// bounciness) never share a rectangle.
//
// Who uses it: the colliders that merge into their chunk (`mergesInChunk`) put their cell here
// instead of fixtures of their own. The interface is small on purpose:
// - Add / Remove a solid cell and the collider answering for it. The grid changes at once, so
//   queries see a broken block gone and a placed block there in the same frame; a sleeping body
//   overlapping a new cell is woken at once.
// - Rebuild, which the physics world calls before every step: each changed chunk gets its
//   rectangles again, once however many of its cells changed, and only rectangles that differ
//   are replaced (contacts on the others keep their warm start).
// - Queries and contacts map back to the cell: ForEachCell visits the colliders of the solid
//   cells in a box with their unit box, the exact shape a block of its own would have had, and
//   OwnersAt names the colliders of the cell a point on a rectangle lies in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>

#include "engine/core/Math.hpp"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

class ChunkShapeSet {
  public:
    static constexpr int kSide = 16;  // cells per chunk side, the physics world's chunk size

    // What decides whether two cells may share a rectangle.
    struct Material {
        int layer = 0;
        float friction = 0.0f;
        float bounciness = 0.0f;
        bool operator==(const Material&) const = default;
    };
    // The colliders answering for one cell, in the order they came: nearly always one, kept in
    // place with its id, so that pairing it with a contact point reads no further memory.
    class CellOwners {
      public:
        bool empty() const { return first_.collider == nullptr; }
        void Add(Collider2D* owner);
        // False when the collider was not there.
        bool Remove(Collider2D* owner);
        // Calls visit(owner, its id) for each until it returns false; false when stopped so.
        template <class Visit>
        bool ForEach(Visit&& visit) const {
            if (first_.collider && !visit(first_.collider, first_.id)) {
                return false;
            }
            for (const Owner& owner : more_) {
                if (!visit(owner.collider, owner.id)) {
                    return false;
                }
            }
            return true;
        }

      private:
        struct Owner {
            Collider2D* collider = nullptr;
            uint64_t id = 0;
        };
        Owner first_;
        std::vector<Owner> more_;
    };
    struct Group;
    // Where a collider's cell was put; handed back to Remove.
    struct Slot {
        Group* group = nullptr;
        int index = 0;
        explicit operator bool() const { return group != nullptr; }
    };

    explicit ChunkShapeSet(PhysicsWorld& world);
    ~ChunkShapeSet();
    ChunkShapeSet(const ChunkShapeSet&) = delete;
    ChunkShapeSet& operator=(const ChunkShapeSet&) = delete;

    // A solid cell of the chunk whose corner is `origin`, at (x, y) in 0..15.
    Slot Add(Collider2D* owner, Vector2 origin, int x, int y, const Material& material);
    void Remove(Collider2D* owner, Slot slot);
    void Rebuild();

    // Fixture user data of a rectangle: its group's address with the low bit set, which a
    // collider's (aligned) address never has.
    static constexpr uintptr_t kRectangleTag = 1;
    // Whether the fixture is one of the merged rectangles (asked of every contact every step);
    // their layer for the contact filter.
    static bool Owns(const b2Fixture* fixture) {
        return (const_cast<b2Fixture*>(fixture)->GetUserData().pointer & kRectangleTag) != 0;
    }
    static int LayerOf(const b2Fixture* fixture);

    using CellVisitor = std::function<bool(Collider2D*, const b2PolygonShape&, const b2Transform&)>;
    // Every collider of a solid cell whose box meets `box`, with that box and its transform;
    // the visitor returns false to stop.
    void ForEachCell(const b2AABB& box, const CellVisitor& visit) const;
    // The colliders of the cell of the rectangle `fixture` that holds `point`, or the nearest
    // cell of that rectangle.
    static const CellOwners& OwnersAt(const b2Fixture* fixture, Vector2 point);
    // The colliders of the rectangle's cells whose boxes overlap `other` (sensors, which have
    // no contact points).
    static void OwnersOverlapping(const b2Fixture* fixture, const b2Fixture* other,
                                  std::vector<Collider2D*>& out);
    // A collider's own cell box, in world space.
    static b2PolygonShape CellBox(Slot slot, b2Transform& transform);

    size_t rectangleCount() const;

  private:
    struct Chunk {
        std::vector<std::unique_ptr<Group>> groups;
    };
    void RebuildGroup(Group& group);
    void DropGroup(Group* group);

    PhysicsWorld& world_;
    std::unordered_map<uint64_t, Chunk> chunks_;
    std::vector<Group*> dirty_;
};

}  // namespace engine
