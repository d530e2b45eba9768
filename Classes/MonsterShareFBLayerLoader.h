/*
 * Ties MonsterShareFBLayer to the ScreenLayerLoader template, relying on MonsterShareFBLayer.h for
 * it.
 */
#pragma once
#include "MonsterShareFBLayer.h"

class MonsterShareFBLayerLoader : public ScreenLayerLoader<MonsterShareFBLayer> {
public:
    static MonsterShareFBLayerLoader* loader();
};
