// Where the renderer finds what to draw without walking the scene. World drawables are kept in
// square chunks of the world by their object's position, so a frame visits only the chunks
// around the camera's view; drawables that may reach far from their object (particle effects,
// strongly scaled sprites such as the sky) are kept apart and visited every frame. Screen
// drawables are few and kept in one list.
//
// Drawables enter when they awake and leave when destroyed; a move re-files them. Each carries
// the sequence number of its entry, which stands in for scene order among equals when sorting.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.hpp"

namespace engine {

class WorldDrawable;
class ScreenDrawable;

class DrawableIndex {
  public:
    // Side of a chunk in world units; sprites reaching farther than this from their object
    // belong with the far-reaching ones.
    static constexpr float kChunkSize = 16.0f;

    void Add(WorldDrawable* drawable);
    void Remove(WorldDrawable* drawable);
    void Moved(WorldDrawable* drawable);
    void Add(ScreenDrawable* drawable);
    void Remove(ScreenDrawable* drawable);

    // The world drawables that may show in `view`, in no particular order.
    void Visit(const Rect& view, std::vector<WorldDrawable*>& out) const;
    const std::vector<ScreenDrawable*>& screens() const { return screens_; }
    size_t worldCount() const { return worldCount_; }

    // The key of the drawables kept apart for reaching far from their object: that of a chunk
    // some 30 billion units away, where nothing stands (all ones would be chunk (-1, -1)).
    static constexpr uint64_t kFarReaching = 0x8000000080000000ull;

  private:
    uint64_t KeyOf(const WorldDrawable* drawable) const;
    void Insert(WorldDrawable* drawable, uint64_t key);
    void Erase(WorldDrawable* drawable);

    std::unordered_map<uint64_t, std::vector<WorldDrawable*>> chunks_;
    std::vector<ScreenDrawable*> screens_;
    uint64_t nextSequence_ = 0;
    size_t worldCount_ = 0;
};

}  // namespace engine
