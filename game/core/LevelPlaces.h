#pragma once
// The level controller's places, for the scene validator: each level's player spawn point
// with the markers its story needs (secondary spawns, item spots, finish points), and what
// is not a place: the controller's own object and what it moves into place at start (the
// characters and the items).
#include "engine/scene/SceneNeeds.h"

class GameController;

void LevelPlaces(const GameController& controller, engine::ScenePlaces& out);
