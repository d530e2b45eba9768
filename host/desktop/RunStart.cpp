/*
 * Checks a LOCATION:TRUCK spec, builds the play layer for it, puts the layer in a scene and gives
 * that to the director, then sums the run up in one line of text. The pointer and ending text
 * below link the steps: begin() sets the layer, a handler clears it and sets the ending when the
 * run is over, and report() reads what they left.
 */
#include "RunStart.h"

#include <cstdio>
#include <memory>

#include "GameState.h"
#include "PlayLayer.h"
#include "RunScreens.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
PlayLayer* g_layer = nullptr;
std::unique_ptr<GameState> g_finished;
std::string g_end = "still driving";
} // namespace

bool RunStart::parse(const std::string& spec, int& location, int& truck, std::string& error) {
    // Both numbers must convert: "3:7" gives location 3 and truck 7, "3" converts only one and
    // "6:1" is out of range. The outputs may already be overwritten when this returns false.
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

std::string RunStart::report() {
    GameState* state = g_layer && g_layer->getGameState() ? g_layer->getGameState() : g_finished.get();
    if (!state) return "no run";
    char line[256];
    // snprintf cuts an overlong line to fit the buffer.
    std::snprintf(line, sizeof line, "run: %.2f miles, %d coins, %d checkpoints, %.1f s, ended: %s", state->distance,
                  state->runCoins, state->checkpointsPassed, state->elapsed, g_end.c_str());
    return line;
}
