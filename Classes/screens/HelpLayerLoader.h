/*
 * Specialises the generic screen loader for the help overlay.
 */
#pragma once
#include "screens/HelpLayer.h"

class HelpLayerLoader : public ScreenLayerLoader<HelpLayer> {
public:
    static HelpLayerLoader* loader();
};
