// Box2D shapes a collider builds in its body's frame, and small Box2D helpers (internal to the
// physics room).
#pragma once

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

class b2Body;
class b2Fixture;

#include <vector>

#include "engine/scene/GameObject.hpp"

namespace engine {

struct ShapeList {
    std::vector<b2PolygonShape> polygons;
    std::vector<b2CircleShape> circles;

    // A convex polygon from points; degenerate input (zero area) is dropped.
    void AddPolygon(const b2Vec2* points, int count);
    void AddCircle(Vector2 center, float radius);
};

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Lengths of the matrix's two axes: the world scale a shape sees, without its sign.
inline Vector2 AxisScale(const Affine2& m) {
    return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

// Box2D does not wake sleeping bodies when a static or kinematic body is teleported onto or
// away from them; this wakes those touching `body` or overlapping its fixtures.
void WakeBodiesAround(b2Body* body);
// The same for a few fixtures of a body shared with others.
void WakeBodiesAround(const std::vector<b2Fixture*>& fixtures);

inline constexpr float kDegToRad = 3.14159265358979f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

}  // namespace engine
