/*
 * Ties UserInfoLayer to the ScreenLayerLoader template, relying on UserInfoLayer.h for it.
 */
#pragma once
#include "UserInfoLayer.h"

class UserInfoLayerLoader : public ScreenLayerLoader<UserInfoLayer> {
public:
    static UserInfoLayerLoader* loader();
};
