/*
 * Ties MainLayer to the ScreenLayerLoader template, relying on MainLayer.h for it.
 */
#pragma once
#include "MainLayer.h"

class MainLayerLoader : public ScreenLayerLoader<MainLayer> {
public:
    static MainLayerLoader* loader();
};
