/*
 * Ties HelpLayer to the ScreenLayerLoader template, relying on HelpLayer.h for it.
 */
#pragma once
#include "HelpLayer.h"

class HelpLayerLoader : public ScreenLayerLoader<HelpLayer> {
public:
    static HelpLayerLoader* loader();
};
