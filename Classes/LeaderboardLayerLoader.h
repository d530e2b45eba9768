/*
 * Ties LeaderboardLayer to the ScreenLayerLoader template, relying on LeaderboardLayer.h for it.
 */
#pragma once
#include "LeaderboardLayer.h"

class LeaderboardLayerLoader : public ScreenLayerLoader<LeaderboardLayer> {
public:
    static LeaderboardLayerLoader* loader();
};
