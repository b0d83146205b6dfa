// Engine colours (floats 0..1) as SDL's bytes, rounded to the nearest step.
#pragma once

#include <SDL.h>

#include <cmath>

#include "engine/core/Math.hpp"

namespace engine {

inline Uint8 ChannelByte(float channel) {
    return static_cast<Uint8>(std::lround(Clamp(channel, 0.0f, 1.0f) * 255.0f));
}

inline SDL_Color ToSdlColor(Color c) {
    return {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
}

}  // namespace engine
