/*
 * Ties MapLayer to the ScreenLayerLoader template, relying on MapLayer.h for it.
 */
#pragma once
#include "MapLayer.h"

class MapLayerLoader : public ScreenLayerLoader<MapLayer> {
public:
    static MapLayerLoader* loader();
};
