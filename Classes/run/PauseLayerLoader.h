#pragma once
#include "run/PauseLayer.h"
#include "shell/ScreenLayer.h"

// Makes the "PauseLayer" root of its designer file.
class PauseLayerLoader : public ScreenLayerLoader<PauseLayer> {
public:
    static PauseLayerLoader* loader();

protected:
    PauseLayerLoader() = default;
};
