// The creature kinds, in the numbering saved worlds and templates use.
#pragma once

enum class eOrganismType {
    Player = 0,
    Enemy = 1,
    Neutral = 2,
};
