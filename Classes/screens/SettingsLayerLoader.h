/*
 * Gives SettingsLayer its own loader type, with the behaviour inherited from ScreenLayerLoader.
 */
#pragma once
#include "screens/SettingsLayer.h"

class SettingsLayerLoader : public ScreenLayerLoader<SettingsLayer> {
public:
    static SettingsLayerLoader* loader();
};
