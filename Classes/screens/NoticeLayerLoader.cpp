/*
 * Makes the autoreleased loader that lets a designer file build NoticeLayer nodes.
 */
#include "screens/NoticeLayerLoader.h"

NoticeLayerLoader* NoticeLayerLoader::loader() {
    auto* loader = new NoticeLayerLoader();
    loader->autorelease();
    return loader;
}
