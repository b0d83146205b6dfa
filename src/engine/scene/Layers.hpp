// The 32 named object layers. Names come from the project settings; the first few are fixed
// because the engine itself relies on them (the UI layer, the ignore-raycast layer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Layers {
  public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

    static int NameToLayer(std::string_view name);  // -1 when unknown
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    // Whether `layer` is in the set `mask` (bit n for layer n); never for a layer out of range.
    static bool MaskContains(uint32_t mask, int layer) {
        return layer >= 0 && layer < kCount && ((mask >> layer) & 1u) != 0;
    }
};

}  // namespace engine
