/*
 * Each call makes a fresh autoreleased loader; whoever keeps it must retain it.
 */
#include "run/PlayLayerLoader.h"

PlayLayerLoader* PlayLayerLoader::loader() {
    auto* loader = new PlayLayerLoader();
    loader->autorelease();
    return loader;
}
