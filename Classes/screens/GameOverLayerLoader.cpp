/*
 * Creates the loader for GameOverLayer and returns it autoreleased, so callers don't delete it.
 */
#include "screens/GameOverLayerLoader.h"

GameOverLayerLoader* GameOverLayerLoader::loader() {
    auto* loader = new GameOverLayerLoader();
    loader->autorelease();
    return loader;
}
