/*
 * Gives UserInfoLayer its own loader type, with the behaviour inherited from ScreenLayerLoader.
 */
#pragma once
#include "screens/UserInfoLayer.h"

class UserInfoLayerLoader : public ScreenLayerLoader<UserInfoLayer> {
public:
    static UserInfoLayerLoader* loader();
};
