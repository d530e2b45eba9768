/*
 * Ties the shared screen loader template to NoticeLayer, adding a factory.
 */
#pragma once
#include "screens/NoticeLayer.h"

class NoticeLayerLoader : public ScreenLayerLoader<NoticeLayer> {
public:
    static NoticeLayerLoader* loader();
};
