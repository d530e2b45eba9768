/*
 * Ties the shared screen loader template to MonsterShareFBLayer, adding a factory.
 */
#pragma once
#include "screens/MonsterShareFBLayer.h"

class MonsterShareFBLayerLoader : public ScreenLayerLoader<MonsterShareFBLayer> {
public:
    static MonsterShareFBLayerLoader* loader();
};
