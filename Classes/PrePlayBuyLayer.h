#pragma once
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

// The shop that greets every run: buy wrenches for dollars, doublers and
// nitrous for coins, then Play.
class PrePlayBuyLayer : public engine::Layer {
public:
    static PrePlayBuyLayer* createLayer(engine::Node* owner);

protected:
    PrePlayBuyLayer() = default;
};
