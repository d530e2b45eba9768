/*
 * Creates an autoreleased loader; a caller that keeps it must retain it.
 */
#include "screens/UserInfoLayerLoader.h"

UserInfoLayerLoader* UserInfoLayerLoader::loader() {
    auto* loader = new UserInfoLayerLoader();
    loader->autorelease();
    return loader;
}
