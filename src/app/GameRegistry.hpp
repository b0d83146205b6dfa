// Registers every component a scene document may name: the engine's and the game's.
#pragma once

void RegisterAllComponents();
