#pragma once
#include "engine/core/Geometry.h"

// What the terrain asks of the driving screen while it lays new ground: a
// roadside barrel on a hill key point, and a checkpoint fence on each checkpoint
// piece. Kept as a small interface so the terrain can be tested on its own.
class TerrainListener {
public:
    virtual ~TerrainListener() = default;
    virtual void addNewCargo(const engine::Vec2& point) = 0;
    virtual void addCheckpoint(const engine::Vec2& point) = 0;
};
