/*
 * Hands out an autoreleased loader; whoever needs it longer must retain it.
 */
#include "screens/MainLayerLoader.h"

MainLayerLoader* MainLayerLoader::loader() {
    auto* loader = new MainLayerLoader();
    loader->autorelease();
    return loader;
}
