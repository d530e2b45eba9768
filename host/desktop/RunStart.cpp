#include "RunStart.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "Achievement.h"
#include "DBUtil.h"
#include "GameOverLayer.h"
#include "GameState.h"
#include "MapLayer.h"
#include "PlayLayer.h"
#include "RunScreens.h"
#include "ScreenHandOver.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
PlayLayer* g_layer = nullptr;
std::unique_ptr<GameState> g_finished;
std::string g_end = "still driving";
std::string g_report;

std::string describe(const GameState& state, const std::string& end) {
    char line[256];
    std::snprintf(line, sizeof line, "run: %.2f miles, %d coins, %d checkpoints, %.1f s, ended: %s", state.distance,
                  state.runCoins, state.checkpointsPassed, state.elapsed, end.c_str());
    return line;
}

// The truck's missions, as the pre-play screen hands them to a run: the active
// ones, then as many new ones as bring the truck up to three.
void loadMissions(GameState& state, int truck) {
    DBUtil* db = DBUtil::sharedInstance();
    if (!db) return;
    state.clearMissions();
    state.missionsTotal = db->getNumTotalAchievements(truck);
    state.missionsComplete = db->getNumCompleteAchievements(truck);
    state.missions = db->getActiveAchievements(truck);
    std::vector<Achievement*> added = db->getNewAchievements(truck);
    state.missions.insert(state.missions.end(), added.begin(), added.end());
}

// The run is over: note how it went and stop holding the session.
void handOver(GameState* state, const std::string& end) {
    g_end = end;
    g_report = describe(*state, end);
    if (g_finished.get() == state) (void)g_finished.release();
    g_layer = nullptr;
}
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
    loadMissions(*state, truck);
    // Either way the game's own next screen takes the session; the report keeps its numbers.
    RunScreens::setResultsHandler([](GameState* s, engine::Texture2D* snapshot, const engine::Rect& rect) {
        handOver(s, s->caughtByCop ? "caught by the police" : "wrecked");
        GameOverLayer::show(s, snapshot, rect);
    });
    RunScreens::setMapHandler([](GameState* s) {
        handOver(s, "quit");
        delete s;
        if (MapLayer* map = MapLayer::createLayer(nullptr)) ScreenHandOver::replaceScene(map);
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

void RunStart::holdForward() {
    if (!g_layer) return;
    if (engine::Node* button = g_layer->getMember("accelBtn")) {
        const engine::Size size = button->getContentSize();
        engine::Director::shared().getTouchDispatcher().touchBegan(
            1, button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }
}

std::string RunStart::report() {
    GameState* state = g_layer && g_layer->getGameState() ? g_layer->getGameState() : g_finished.get();
    if (state) return describe(*state, g_end);
    return g_report.empty() ? "no run" : g_report;
}
