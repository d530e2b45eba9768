/*
 * Ties GameOverLayer to the ScreenLayerLoader template, relying on GameOverLayer.h for it.
 */
#pragma once
#include "GameOverLayer.h"

class GameOverLayerLoader : public ScreenLayerLoader<GameOverLayer> {
public:
    static GameOverLayerLoader* loader();
};
