// What contacts and queries hand to game code, and the query front door. Pointers in these
// values are valid while the callback or the frame that produced them runs; keep a Ref<T> to
// hold on to anything longer.
//
// Layer masks: bit n selects layer n. The default mask holds every layer except Ignore Raycast,
// which a query reaches only when its mask names it explicitly.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/Layers.hpp"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct ContactPoint2D {
    Vector2 point;
    // Points from the other collider towards the receiving one.
    Vector2 normal;
    // Negative while the shapes overlap.
    float separation = 0.0f;
};

// One collision as seen by the object that receives the callback. As in the editor's API,
// `collider` is the other side and `otherCollider` is the receiver's own collider.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody2D* rigidbody = nullptr;  // the other side's body, if it has a Rigidbody2D
    // Velocity of the other body relative to the receiver's.
    Vector2 relativeVelocity;
    // Empty on exit: the shapes no longer touch.
    std::vector<ContactPoint2D> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint2D& GetContact(int index) const { return contacts[index]; }
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    // distance / the ray's length.
    float fraction = 0.0f;

    Rigidbody2D* rigidbody() const;
    GameObject* gameObject() const;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
  public:
    static constexpr uint32_t kAllLayers = ~0u;
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << Layers::kIgnoreRaycast);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The collision matrix.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static uint32_t GetLayerCollisionMask(int layer);

    // Exact shape tests. The single-result forms return the first collider found, or null.
    static Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point,
                                                    uint32_t layerMask = kDefaultRaycastLayers);
    // `angle` in degrees.
    static Collider2D* OverlapBox(Vector2 center, Vector2 size, float angle,
                                  uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                                  uint32_t layerMask = kDefaultRaycastLayers);
    static Collider2D* OverlapCircle(Vector2 center, float radius,
                                     uint32_t layerMask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius,
                                                     uint32_t layerMask = kDefaultRaycastLayers);

    // Every collider the ray crosses, one hit per collider, nearest first. A ray that starts
    // inside a collider hits it at distance 0.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                                float distance = kInfinity,
                                                uint32_t layerMask = kDefaultRaycastLayers);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace engine
