#pragma once
#include "engine/designer/NodeLoader.h"

// Makes the "InfiniteParallaxLayer" root of the location background files.
class InfiniteParallaxLayerLoader : public engine::LayerLoader {
public:
    static InfiniteParallaxLayerLoader* loader();
    engine::Node* createNode(engine::Node* parent, engine::DesignerReader& reader) override;
    bool acceptsNode(engine::Node* node) const override;

protected:
    InfiniteParallaxLayerLoader() = default;
};
