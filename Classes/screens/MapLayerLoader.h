/*
 * Ties the shared screen loader template to MapLayer, with a factory for the loader.
 */
#pragma once
#include "screens/MapLayer.h"

class MapLayerLoader : public ScreenLayerLoader<MapLayer> {
public:
    static MapLayerLoader* loader();
};
