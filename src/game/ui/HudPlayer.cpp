/*
 * Asks the launcher's PlayerManager for the player only while the caller's reference is empty.
 */
#include "game/ui/HudPlayer.hpp"

#include "game/core/GameLanuncher.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"

Player* FindHudPlayer(engine::Ref<Player>& cached) {
    // A reference to a destroyed player is empty too, so a replacement is picked up on a later
    // call.
    if (!cached) {
        GameLanuncher* launcher = GameLanuncher::Ins();
        if (!launcher || !launcher->allProgramLoadDone) {
            return nullptr;
        }
        if (PlayerManager* manager = launcher->GetManager<PlayerManager>()) {
            cached = manager->GetPlayer();
        }
    }
    return cached.Get();
}
