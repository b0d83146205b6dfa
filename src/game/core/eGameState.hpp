// Where the current game stands: the menu, a running game, or an ended one whose end-of-game
// window is showing.
#pragma once

enum class eGameState {
    NotStarted,
    Processing,
    Finished,
};
