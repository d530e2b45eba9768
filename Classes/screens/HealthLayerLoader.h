/*
 * Specialises the generic screen loader for the repair overlay.
 */
#pragma once
#include "screens/HealthLayer.h"

class HealthLayerLoader : public ScreenLayerLoader<HealthLayer> {
public:
    static HealthLayerLoader* loader();
};
