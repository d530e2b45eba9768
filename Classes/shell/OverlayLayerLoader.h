#pragma once
#include "engine/designer/NodeLoader.h"

// Makes the "OverlayLayer" nodes of overlay designer files.
class OverlayLayerLoader : public engine::LayerColorLoader {
public:
    static OverlayLayerLoader* loader();
    engine::Node* createNode(engine::Node* parent, engine::DesignerReader& reader) override;
    bool acceptsNode(engine::Node* node) const override;

protected:
    OverlayLayerLoader() = default;
};
