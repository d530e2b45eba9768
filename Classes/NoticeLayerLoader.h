/*
 * Ties NoticeLayer to the ScreenLayerLoader template, relying on NoticeLayer.h for it.
 */
#pragma once
#include "NoticeLayer.h"

class NoticeLayerLoader : public ScreenLayerLoader<NoticeLayer> {
public:
    static NoticeLayerLoader* loader();
};
