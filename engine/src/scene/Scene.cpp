/*
 * Makes autoreleased scenes that start out at the window size the director reports.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->autorelease();
    return scene;
}

Scene::Scene() { setContentSize(Director::shared().getWinSize()); }

} // namespace engine
