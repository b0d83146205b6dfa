/*
 * Creates an empty configuration record and counts as loaded at once.
 */
#include "game/core/BMSService.hpp"

void BMSService::Init() {
    config_ = std::make_unique<BMSConfig>();
    asyncLoadDone = true;
}
