#include "ScreenHandOver.h"

#include "DBUtil.h"
#include "GameOverLayer.h"
#include "GameState.h"
#include "MainLayer.h"
#include "MapLayer.h"
#include "PlayLayer.h"
#include "PrePlayLayer.h"
#include "RunScreens.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

// Leaderboard (LeaderboardLayer), newsletter (NewsletterLayer), settings
// (SettingsLayer) and the monster-truck offer (MonsterShareFBLayer) are not in
// this build yet. Each is reached only through this file, so adding one is a
// change here and nowhere else.

engine::Layer* ScreenHandOver::leaderboard(const std::string& origin) {
    engine::log("ScreenHandOver: no leaderboard screen in this build (from %s)", origin.c_str());
    // Its Back would lead to the map for "MapLayer" and to the main menu otherwise.
    if (origin == "MapLayer") return MapLayer::createLayer(nullptr);
    return MainLayer::createLayer(nullptr);
}

engine::Layer* ScreenHandOver::newsletter(const std::string& origin) {
    engine::log("ScreenHandOver: no newsletter screen in this build (from %s)", origin.c_str());
    if (origin == "MapLayer") return MapLayer::createLayer(nullptr);
    return MainLayer::createLayer(nullptr);
}

engine::Layer* ScreenHandOver::driving(GameState* state) {
    if (!state) return nullptr;
    PlayLayer* run = PlayLayer::createLayer(nullptr);
    if (!run) return nullptr;
    if (!run->loadLevel(state)) {
        engine::log("ScreenHandOver: the run could not be built");
        run->release();  // the reference createLayer gave; it never reached the stage
        return nullptr;
    }
    return run;
}

void ScreenHandOver::showSettings(MainLayer*) {
    engine::log("ScreenHandOver: no settings overlay in this build");
}

void ScreenHandOver::showMonsterShare(PrePlayLayer*) {
    engine::log("ScreenHandOver: no monster-truck offer in this build; the share button does nothing");
}

void ScreenHandOver::prepareProgressStore() {
    if (!DBUtil::sharedInstance()) engine::log("ScreenHandOver: the progress database is not available");
}

void ScreenHandOver::installRunHandOvers() {
    // A quit run goes back to the map; the session ends there.
    RunScreens::setMapHandler([](GameState* state) {
        delete state;
        if (MapLayer* map = MapLayer::createLayer(nullptr)) replaceScene(map);
    });
    // A finished run goes to the results screen, which owns the session from there.
    RunScreens::setResultsHandler([](GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect) {
        GameOverLayer::show(state, snapshot, rect);
    });
}

engine::Scene* ScreenHandOver::mainMenuScene() {
    installRunHandOvers();
    engine::Scene* scene = engine::Scene::create();
    if (MainLayer* menu = MainLayer::createLayer(nullptr)) scene->addChild(menu);
    else engine::log("ScreenHandOver: the main menu could not be built");
    return scene;
}

void ScreenHandOver::replaceScene(engine::Layer* screen) {
    if (!screen) return;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    engine::Director::shared().replaceScene(scene);
}
