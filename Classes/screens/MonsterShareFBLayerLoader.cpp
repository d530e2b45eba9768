/*
 * Makes the autoreleased loader that lets a designer file build MonsterShareFBLayer nodes.
 */
#include "screens/MonsterShareFBLayerLoader.h"

MonsterShareFBLayerLoader* MonsterShareFBLayerLoader::loader() {
    auto* loader = new MonsterShareFBLayerLoader();
    loader->autorelease();
    return loader;
}
