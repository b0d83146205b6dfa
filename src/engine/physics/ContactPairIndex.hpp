// Where a collider pair stands in one fixed step's list of touching pairs.
//
// The physics world looks pairs up once per Box2D contact and per contact point on a merged
// rectangle, every step, so the index must cost no allocation per step: one open-addressed
// array, keyed by the two collider ids (never reused, never 0), that keeps its capacity from
// step to step. Clearing starts a new generation instead of touching every slot.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class ContactPairIndex {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    void Clear() {
        if (++generation_ == 0) {
            // After four billion steps the old generations would read as live again.
            for (Slot& slot : slots_) {
                slot.generation = 0;
            }
            generation_ = 1;
        }
        count_ = 0;
    }

    uint32_t Find(uint64_t a, uint64_t b) const {
        if (slots_.empty()) {
            return kNone;
        }
        for (size_t i = Home(a, b);; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (slot.generation != generation_) {
                return kNone;
            }
            if (slot.a == a && slot.b == b) {
                return slot.position;
            }
        }
    }

    // The position stored for the pair, or `position`, stored now, for a pair not seen before.
    uint32_t FindOrAdd(uint64_t a, uint64_t b, uint32_t position) {
        if ((count_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        for (size_t i = Home(a, b);; i = (i + 1) & mask()) {
            Slot& slot = slots_[i];
            if (slot.generation != generation_) {
                slot = {a, b, position, generation_};
                ++count_;
                return position;
            }
            if (slot.a == a && slot.b == b) {
                return slot.position;
            }
        }
    }

  private:
    struct Slot {
        uint64_t a = 0, b = 0;
        uint32_t position = 0;
        uint32_t generation = 0;  // the slot is taken when this is the index's generation
    };

    size_t mask() const { return slots_.size() - 1; }
    size_t Home(uint64_t a, uint64_t b) const {
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h ^ h >> 31) & mask();
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.resize(old.empty() ? 64 : old.size() * 2);
        uint32_t live = generation_;
        generation_ = 1;
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.generation == live) {
                FindOrAdd(slot.a, slot.b, slot.position);
            }
        }
    }

    std::vector<Slot> slots_;  // a power of two long, at most half full
    size_t count_ = 0;
    uint32_t generation_ = 1;
};

}  // namespace engine
