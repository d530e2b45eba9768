/*
 * Makes autoreleased layers that start out at the window size the director reports.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->autorelease();
    return layer;
}

Layer::Layer() { setContentSize(Director::shared().getWinSize()); }

} // namespace engine
