#pragma once
#include "run/PlayLayer.h"
#include "shell/ScreenLayer.h"

// Makes the "PlayLayer" root of its designer file.
class PlayLayerLoader : public ScreenLayerLoader<PlayLayer> {
public:
    static PlayLayerLoader* loader();

protected:
    PlayLayerLoader() = default;
};
