/*
 * Ties HealthLayer to the ScreenLayerLoader template, relying on HealthLayer.h for it.
 */
#pragma once
#include "HealthLayer.h"

class HealthLayerLoader : public ScreenLayerLoader<HealthLayer> {
public:
    static HealthLayerLoader* loader();
};
