/*
 * Creates an autoreleased loader; a caller that keeps it must retain it.
 */
#include "screens/SettingsLayerLoader.h"

SettingsLayerLoader* SettingsLayerLoader::loader() {
    auto* loader = new SettingsLayerLoader();
    loader->autorelease();
    return loader;
}
