/*
 * Ties PrePlayLayer to the ScreenLayerLoader template, relying on PrePlayLayer.h for it.
 */
#pragma once
#include "PrePlayLayer.h"

class PrePlayLayerLoader : public ScreenLayerLoader<PrePlayLayer> {
public:
    static PrePlayLayerLoader* loader();
};
