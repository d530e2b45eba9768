/*
 * Ties SettingsLayer to the ScreenLayerLoader template, relying on SettingsLayer.h for it.
 */
#pragma once
#include "SettingsLayer.h"

class SettingsLayerLoader : public ScreenLayerLoader<SettingsLayer> {
public:
    static SettingsLayerLoader* loader();
};
