/*
 * Ties the shared screen loader template to LeaderboardLayer, with a factory for the loader.
 */
#pragma once
#include "screens/LeaderboardLayer.h"

class LeaderboardLayerLoader : public ScreenLayerLoader<LeaderboardLayer> {
public:
    static LeaderboardLayerLoader* loader();
};
