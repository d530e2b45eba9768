/*
 * Ties the shared screen loader template to MainLayer, with a factory for the loader.
 */
#pragma once
#include "screens/MainLayer.h"

class MainLayerLoader : public ScreenLayerLoader<MainLayer> {
public:
    static MainLayerLoader* loader();
};
