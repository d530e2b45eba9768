/*
 * Lets the designer reader create the parallax layer and recognise it by its dynamic type. The
 * loader is autoreleased, so a caller keeping it must retain it.
 */
#include "run/InfiniteParallaxLayerLoader.h"

#include "run/InfiniteParallaxLayer.h"

InfiniteParallaxLayerLoader* InfiniteParallaxLayerLoader::loader() {
    auto* loader = new InfiniteParallaxLayerLoader();
    loader->autorelease();
    return loader;
}

engine::Node* InfiniteParallaxLayerLoader::createNode(engine::Node*, engine::DesignerReader&) {
    return InfiniteParallaxLayer::create();
}

bool InfiniteParallaxLayerLoader::acceptsNode(engine::Node* node) const {
    return dynamic_cast<InfiniteParallaxLayer*>(node) != nullptr;
}
