/*
 * Ties the shared screen loader template to PrePlayLayer, adding a factory.
 */
#pragma once
#include "screens/PrePlayLayer.h"

class PrePlayLayerLoader : public ScreenLayerLoader<PrePlayLayer> {
public:
    static PrePlayLayerLoader* loader();
};
