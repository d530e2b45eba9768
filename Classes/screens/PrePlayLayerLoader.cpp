/*
 * Makes the autoreleased loader that lets a designer file build PrePlayLayer nodes.
 */
#include "screens/PrePlayLayerLoader.h"

PrePlayLayerLoader* PrePlayLayerLoader::loader() {
    auto* loader = new PrePlayLayerLoader();
    loader->autorelease();
    return loader;
}
