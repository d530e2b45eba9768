/*
 * The loader comes back autoreleased, so a caller that wants to keep it must retain it.
 */
#include "screens/LeaderboardLayerLoader.h"

LeaderboardLayerLoader* LeaderboardLayerLoader::loader() {
    auto* loader = new LeaderboardLayerLoader();
    loader->autorelease();
    return loader;
}
