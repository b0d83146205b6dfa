// The game's sound cues. Sounds of the world are heard from the main camera: full beside it,
// fading to silence `kHearingRange` units away, panned towards the side they come from; sounds
// of the interface play at full volume in the middle. A broken block sounds by its material,
// listed in sounds/BlockSounds.json (item ids per break sound), so new blocks need no code.
#pragma once

#include <string>

#include "engine/core/Math.hpp"

class GameSound {
  public:
    static constexpr float kHearingRange = 24.0f;
    // Beyond this many units to the side a sound comes wholly from that side.
    static constexpr float kPanRange = 12.0f;

    static void Play(const std::string& name);
    static void PlayAt(const std::string& name, engine::Vector3 worldPos);
    // The break sound of a block of item `itemID`.
    static std::string BreakSoundOf(int itemID);
};
