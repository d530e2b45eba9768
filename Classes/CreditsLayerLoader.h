/*
 * Ties CreditsLayer to the ScreenLayerLoader template, relying on CreditsLayer.h for it.
 */
#pragma once
#include "CreditsLayer.h"

class CreditsLayerLoader : public ScreenLayerLoader<CreditsLayer> {
public:
    static CreditsLayerLoader* loader();
};
