#pragma once
#include "run/PrePlayBuyLayer.h"
#include "shell/ScreenLayer.h"

// Makes the "PrePlayBuyLayer" root of its designer file.
class PrePlayBuyLayerLoader : public ScreenLayerLoader<PrePlayBuyLayer> {
public:
    static PrePlayBuyLayerLoader* loader();

protected:
    PrePlayBuyLayerLoader() = default;
};
