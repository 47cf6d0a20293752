#pragma once
// Marks the spots under beds; hiding there needs no code of its own.
#include "engine/core/GameObject.h"

class PlayerGoDownUnderBed : public engine::Component {};
