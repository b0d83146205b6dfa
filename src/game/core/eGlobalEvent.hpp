// The bus events, each with one fixed argument type (see GlobalEvent).
#pragma once

#include <array>
#include <string_view>

// The values carry no explicit numbers, so each one is its position from 0 and serves as the index
// of its name: PlayerMove is 1. A new event therefore goes at the same place in both lists.
enum class eGlobalEvent {
    PlayerJump,
    PlayerMove,
    PlayerStop,
    PlayerAttack,
    PlayerSleep,
    PlayerEdibleItem,
    PlayerIgniteTNT,
    CheckPlayerWeapon,
    ReSetMap,
    UI_GameProcessing_UpdateItem,
    UI_GameProcessing_UpdatePlayerHPShow,
    UI_GameProcessing_UpdateSleepButtonActive,
    UI_GameProcessing_UpdateIgniteTNTButtonActive,
    UI_Packer_UpdateGiftButtonState,
    UI_Packer_UpdateItems,
    UI_GameProcessing_UpdateGuideFinger,
};

// The bus files listeners under these names, so they must differ. A name left out at the end would
// be an empty string, shared by every event lacking one.
inline constexpr std::array<std::string_view, 16> kGlobalEventNames = {
    "PlayerJump",
    "PlayerMove",
    "PlayerStop",
    "PlayerAttack",
    "PlayerSleep",
    "PlayerEdibleItem",
    "PlayerIgniteTNT",
    "CheckPlayerWeapon",
    "ReSetMap",
    "UI_GameProcessing_UpdateItem",
    "UI_GameProcessing_UpdatePlayerHPShow",
    "UI_GameProcessing_UpdateSleepButtonActive",
    "UI_GameProcessing_UpdateIgniteTNTButtonActive",
    "UI_Packer_UpdateGiftButtonState",
    "UI_Packer_UpdateItems",
    "UI_GameProcessing_UpdateGuideFinger",
};

inline std::string_view ToString(eGlobalEvent e) {
    // The index is not checked, so `e` must be one of the listed events.
    return kGlobalEventNames[static_cast<size_t>(e)];
}
