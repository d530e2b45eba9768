/*
 * Lets designer files create autoreleased OverlayLayer nodes; acceptsNode checks the class at run
 * time, so derived classes pass and null does not.
 */
#include "shell/OverlayLayerLoader.h"

#include "shell/OverlayLayer.h"

OverlayLayerLoader* OverlayLayerLoader::loader() {
    auto* loader = new OverlayLayerLoader();
    loader->autorelease();
    return loader;
}

engine::Node* OverlayLayerLoader::createNode(engine::Node*, engine::DesignerReader&) { return OverlayLayer::create(); }

bool OverlayLayerLoader::acceptsNode(engine::Node* node) const { return dynamic_cast<OverlayLayer*>(node) != nullptr; }
