/*
 * Ties the generic screen loader to GameOverLayer and adds a factory.
 */
#pragma once
#include "screens/GameOverLayer.h"

class GameOverLayerLoader : public ScreenLayerLoader<GameOverLayer> {
public:
    static GameOverLayerLoader* loader();
};
