/*
 * Makes TruckUpgradeLayer nodes for the designer reader and recognises them with dynamic_cast,
 * which also accepts subclasses and turns down null.
 */
#include "screens/TruckUpgradeLayerLoader.h"

#include "screens/TruckUpgradeLayer.h"

TruckUpgradeLayerLoader* TruckUpgradeLayerLoader::loader() {
    auto* loader = new TruckUpgradeLayerLoader();
    loader->autorelease();
    return loader;
}

engine::Node* TruckUpgradeLayerLoader::createNode(engine::Node*, engine::DesignerReader&) {
    return TruckUpgradeLayer::create();
}

bool TruckUpgradeLayerLoader::acceptsNode(engine::Node* node) const {
    return dynamic_cast<TruckUpgradeLayer*>(node) != nullptr;
}
