#pragma once
#include "PlayLayer.h"
#include "ScreenLayer.h"

// Makes the "PlayLayer" root of its designer file.
class PlayLayerLoader : public ScreenLayerLoader<PlayLayer> {
public:
    static PlayLayerLoader* loader();

protected:
    PlayLayerLoader() = default;
};
