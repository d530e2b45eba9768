#pragma once
#include "engine/designer/NodeLoader.h"

// Makes the "TruckUpgradeLayer" node of the pre-play screen's file.
class TruckUpgradeLayerLoader : public engine::NodeLoader {
public:
    static TruckUpgradeLayerLoader* loader();
    engine::Node* createNode(engine::Node* parent, engine::DesignerReader& reader) override;
    bool acceptsNode(engine::Node* node) const override;

protected:
    TruckUpgradeLayerLoader() = default;
};
