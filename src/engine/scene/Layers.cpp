/*
 * Keeps one shared table of layer names and turns names into indices and bit masks.
 */
#include "engine/scene/Layers.hpp"

#include <array>

namespace engine {
namespace {

// Built on first use, so the names are ready whenever a caller needs them. Slots not set here,
// such as 3, stay empty.
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    const auto& names = Names();
    for (int i = 0; i < kCount; ++i) {
        // Skipping unnamed slots makes an empty name give -1 instead of 3.
        if (!names[i].empty() && names[i] == name) {
            return i;
        }
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < kCount ? Names()[layer] : none;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) {
        Names()[layer] = std::move(name);
    }
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        // Unknown names are dropped: "UI" with an unknown name gives 1 << 5, or 32.
        if (layer >= 0) {
            mask |= 1u << layer;
        }
    }
    return mask;
}

}  // namespace engine
