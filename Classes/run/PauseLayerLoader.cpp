/*
 * Hands out autoreleased loaders; a caller keeping one must retain it.
 */
#include "run/PauseLayerLoader.h"

PauseLayerLoader* PauseLayerLoader::loader() {
    auto* loader = new PauseLayerLoader();
    loader->autorelease();
    return loader;
}
