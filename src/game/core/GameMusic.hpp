// Chooses the music for what the player is doing: the menu's loop outside a game, the play loop
// in a game, and the night loop while it is night in a sandbox world. The choice follows the
// game state and the clock every frame; the sound module fades between pieces and leaves the
// one already playing alone.
#pragma once

#include <string>

#include "engine/scene/Component.hpp"

class BackGroupManager;
class GameService;

class GameMusic : public engine::Component {
  public:
    static constexpr const char* kMenuMusic = "music_menu";
    static constexpr const char* kPlayMusic = "music_play";
    static constexpr const char* kNightMusic = "music_night";

    GameMusic() { WantUpdate(); }
    void Update() override;
    // The piece for the game as it stands; the menu's before the game has started.
    std::string PieceNow() const;

  private:
    GameService* gameService_ = nullptr;
    engine::Ref<BackGroupManager> backGroup_;
};
