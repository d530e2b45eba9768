/*
 * Hands out autoreleased loaders, so a caller that keeps one must retain it.
 */
#include "screens/CreditsLayerLoader.h"

CreditsLayerLoader* CreditsLayerLoader::loader() {
    auto* loader = new CreditsLayerLoader();
    loader->autorelease();
    return loader;
}
