/*
 * Gives the designer reader a loader for CreditsLayer, built on the shared screen template.
 */
#pragma once
#include "screens/CreditsLayer.h"

class CreditsLayerLoader : public ScreenLayerLoader<CreditsLayer> {
public:
    static CreditsLayerLoader* loader();
};
