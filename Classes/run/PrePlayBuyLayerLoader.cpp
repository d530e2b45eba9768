/*
 * Hands out a new autoreleased loader per call; keeping one requires a retain.
 */
#include "run/PrePlayBuyLayerLoader.h"

PrePlayBuyLayerLoader* PrePlayBuyLayerLoader::loader() {
    auto* loader = new PrePlayBuyLayerLoader();
    loader->autorelease();
    return loader;
}
