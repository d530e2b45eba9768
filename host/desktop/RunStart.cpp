#include "RunStart.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "Achievement.h"
#include "DBUtil.h"
#include "GameState.h"
#include "PlayLayer.h"
#include "RunScreens.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
PlayLayer* g_layer = nullptr;
std::unique_ptr<GameState> g_finished;
std::string g_end = "still driving";

constexpr float kFlipAngle = 0.52f;  // radians, about 30 degrees
constexpr double kFlipTilt = 0.9;
} // namespace

bool RunStart::parse(const std::string& spec, int& location, int& truck, std::string& error) {
    if (std::sscanf(spec.c_str(), "%d:%d", &location, &truck) != 2 || location < 1 || location > 5 || truck < 1 ||
        truck > 10) {
        error = "--run wants LOCATION:TRUCK with a location 1-5 and a truck 1-10, not \"" + spec + "\"";
        return false;
    }
    return true;
}

bool RunStart::begin(int location, int truck) {
    auto* state = new GameState();
    state->location = location;
    state->setTruck("truck" + std::to_string(truck));
    // The truck's missions, as the pre-play screen would have filled them.
    if (DBUtil* db = DBUtil::sharedInstance()) {
        state->missions = db->getActiveAchievements(truck);
        for (Achievement* fresh : db->getNewAchievements(truck)) state->missions.push_back(fresh);
        state->missionsComplete = db->getNumCompleteAchievements(truck);
        state->missionsTotal = db->getNumTotalAchievements(truck);
    }
    RunScreens::setResultsHandler([](GameState* s, engine::Texture2D*, const engine::Rect&) {
        g_finished.reset(s);
        g_end = s->caughtByCop ? "caught by the police" : "wrecked";
        g_layer = nullptr;
    });
    RunScreens::setMapHandler([](GameState* s) {
        g_finished.reset(s);
        g_end = "quit";
        g_layer = nullptr;
    });
    PlayLayer* layer = PlayLayer::createLayer();
    if (!layer || !layer->loadLevel(state)) {
        std::fprintf(stderr, "ridgehaul: the run %d:%d could not be built\n", location, truck);
        if (layer) layer->release();
        delete state;
        return false;
    }
    g_layer = layer;
    auto* scene = engine::Scene::create();
    scene->addChild(layer);
    engine::Director::shared().runWithScene(scene);
    g_finished.reset(state);  // the host keeps the session unless the run hands it on
    return true;
}

bool RunStart::tiltAgainstFlip(double& x) {
    if (!g_layer || !g_layer->getGameState()) return false;
    b2Body* body = g_layer->bodyOf(g_layer->getTruckBody());
    if (!body) return false;
    // Folded into (-pi, pi]: a truck that rolled over once is upright again.
    const float angle = std::remainder(body->GetAngle(), 2.0f * 3.14159265f);
    if (std::abs(angle) <= kFlipAngle) return false;
    x = angle > 0 ? kFlipTilt : -kFlipTilt;
    return true;
}

std::string RunStart::report() {
    GameState* state = g_layer && g_layer->getGameState() ? g_layer->getGameState() : g_finished.get();
    if (!state) return "no run";
    char line[256];
    std::snprintf(line, sizeof line, "run: %.2f miles, %d coins, %d checkpoints, %.1f s, ended: %s", state->distance,
                  state->runCoins, state->checkpointsPassed, state->elapsed, g_end.c_str());
    return line;
}
