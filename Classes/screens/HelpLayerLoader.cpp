/*
 * Creates the loader for HelpLayer, autoreleased; HelpLayer::createLayer registers it by name.
 */
#include "screens/HelpLayerLoader.h"

HelpLayerLoader* HelpLayerLoader::loader() {
    auto* loader = new HelpLayerLoader();
    loader->autorelease();
    return loader;
}
