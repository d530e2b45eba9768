/*
 * Creates the loader for HealthLayer, autoreleased; HealthLayer::createLayer registers it by name.
 */
#include "screens/HealthLayerLoader.h"

HealthLayerLoader* HealthLayerLoader::loader() {
    auto* loader = new HealthLayerLoader();
    loader->autorelease();
    return loader;
}
