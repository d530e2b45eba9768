#include "app/ScreenHandOver.h"

#include "progress/DBUtil.h"
#include "screens/GameOverLayer.h"
#include "shell/GameState.h"
#include "screens/LeaderboardLayer.h"
#include "screens/MainLayer.h"
#include "screens/MapLayer.h"
#include "screens/MonsterShareFBLayer.h"
#include "screens/NewsletterLayer.h"
#include "run/PlayLayer.h"
#include "screens/PrePlayLayer.h"
#include "run/RunScreens.h"
#include "screens/SettingsLayer.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

// Every screen is reached through here, so adding one is a change in this file
// and nowhere else.

engine::Layer* ScreenHandOver::leaderboard(const std::string& origin) {
    LeaderboardLayer* page = LeaderboardLayer::createLayer(nullptr);
    if (page) page->setOrigin(origin);
    return page;
}

engine::Layer* ScreenHandOver::newsletter(const std::string& origin) {
    NewsletterLayer* page = NewsletterLayer::createLayer(nullptr);
    if (page) page->setOrigin(origin);
    return page;
}

engine::Layer* ScreenHandOver::driving(GameState* state) {
    if (!state) return nullptr;
    PlayLayer* run = PlayLayer::createLayer(nullptr);
    if (!run) return nullptr;
    if (!run->loadLevel(state)) {
        engine::logWarning("ScreenHandOver: the run could not be built");
        run->release();  // the reference createLayer gave; it never reached the stage
        return nullptr;
    }
    return run;
}

void ScreenHandOver::showSettings(MainLayer* parent) {
    if (!parent) return;
    if (SettingsLayer* overlay = SettingsLayer::createLayer(nullptr)) parent->addChild(overlay, kOverlayDepth);
}

void ScreenHandOver::showMonsterShare(PrePlayLayer* parent) {
    if (!parent) return;
    // Over everything else on the pre-play screen, the loading cover included.
    if (MonsterShareFBLayer* overlay = MonsterShareFBLayer::createLayer(nullptr))
        parent->addChild(overlay, kTopOverlayDepth);
}

void ScreenHandOver::prepareProgressStore() {
    if (!DBUtil::sharedInstance()) engine::logWarning("ScreenHandOver: the progress database is not available");
}

void ScreenHandOver::installRunHandOvers() {
    // A quit run goes back to the map; the session ends there.
    RunScreens::setMapHandler([](GameState* state) {
        delete state;
        if (MapLayer* map = MapLayer::createLayer(nullptr)) replaceScene(map);
    });
    // A run left in its shop goes back to the pre-play screen with its session.
    RunScreens::setPrePlayHandler([](GameState* state) {
        PrePlayLayer* prePlay = PrePlayLayer::createLayer(nullptr);
        if (!prePlay) {
            delete state;
            if (MapLayer* map = MapLayer::createLayer(nullptr)) replaceScene(map);
            return;
        }
        prePlay->setGameState(state, true);
        replaceScene(prePlay);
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
    else engine::logWarning("ScreenHandOver: the main menu could not be built");
    return scene;
}

void ScreenHandOver::replaceScene(engine::Layer* screen) {
    if (!screen) return;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    engine::Director::shared().replaceScene(scene);
}
