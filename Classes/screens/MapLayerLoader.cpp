/*
 * Hands out an autoreleased loader, which must be retained to outlive the current pool.
 */
#include "screens/MapLayerLoader.h"

MapLayerLoader* MapLayerLoader::loader() {
    auto* loader = new MapLayerLoader();
    loader->autorelease();
    return loader;
}
