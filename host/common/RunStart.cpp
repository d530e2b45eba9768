#include "RunStart.h"

#include <box2d/box2d.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "progress/Achievement.h"
#include "progress/DBUtil.h"
#include "screens/GameOverLayer.h"
#include "shell/GameState.h"
#include "screens/MapLayer.h"
#include "run/PlayLayer.h"
#include "run/RunScreens.h"
#include "app/ScreenHandOver.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
PlayLayer* g_layer = nullptr;
std::unique_ptr<GameState> g_finished;
std::string g_end = "still driving";
std::string g_report;
bool g_holding = false;
long g_demoFrame = 0;

// The host holds the session from the start, so the run usually hands back the
// very state it already has: taking it again must not delete it.
void keepSession(GameState* state) {
    if (g_finished.get() != state) g_finished.reset(state);
}

constexpr float kFlipAngle = 0.52f;  // radians, about 30 degrees
// Frames between taps on the shop's Play: a tap while it is still entering is
// swallowed, and one while it is leaving would start the leaving over.
constexpr int kShopTapInterval = 60;
constexpr int kDemoTouch = 2;  // the forward thumb is touch 1

engine::Node* findNamed(engine::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name && node->isVisibleInTree()) return node;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* found = findNamed(child, name)) return found;
    return nullptr;
}

// A finger on the centre of a node, lifted in a later frame as a real tap is.
void pressCentreOf(engine::Node* node, bool down) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    auto& touches = engine::Director::shared().getTouchDispatcher();
    if (down)
        touches.touchBegan(kDemoTouch, at);
    else
        touches.touchEnded(kDemoTouch, at);
}

std::string describe(const GameState& state, const std::string& end) {
    char line[256];
    std::snprintf(line, sizeof line, "run: %.2f miles, %d coins, %d checkpoints, %.1f s, ended: %s", state.distance,
                  state.runCoins, state.checkpointsPassed, state.elapsed, end.c_str());
    return line;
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
    // Both numbers whole and nothing after them: "1:1junk" is refused, not read as 1:1.
    const auto colon = spec.find(':');
    auto whole = [](const char* first, const char* last, int& out) {
        auto [p, ec] = std::from_chars(first, last, out);
        return first != last && ec == std::errc() && p == last;
    };
    const char* begin = spec.data();
    const char* end = spec.data() + spec.size();
    if (colon == std::string::npos || !whole(begin, begin + colon, location) || !whole(begin + colon + 1, end, truck) ||
        location < 1 || location > 5 || truck < 1 || truck > 10) {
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
        for (Achievement* active : db->getActiveAchievements(truck)) state->missions.emplace_back(active);
        for (Achievement* fresh : db->getNewAchievements(truck)) state->missions.emplace_back(fresh);
        state->missionsComplete = db->getNumCompleteAchievements(truck);
        state->missionsTotal = db->getNumTotalAchievements(truck);
    }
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
        engine::logError("the run %d:%d could not be built", location, truck);
        if (layer) layer->release();
        delete state;
        return false;
    }
    g_layer = layer;
    g_holding = false;
    g_demoFrame = 0;
    auto* scene = engine::Scene::create();
    scene->addChild(layer);
    engine::Director::shared().runWithScene(scene);
    keepSession(state);  // the host keeps the session unless the run hands it on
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

void RunStart::driveDemo() {
    // The shop joins the screen when it enters the stage, a frame after begin().
    if (!g_layer || !g_layer->getGameState() || !g_layer->isRunning()) return;
    ++g_demoFrame;
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (engine::Node* play = findNamed(scene, "playBtn")) {
        if (g_demoFrame % kShopTapInterval == 0) pressCentreOf(play, true);
        if (g_demoFrame % kShopTapInterval == 1 && g_demoFrame > 1) pressCentreOf(play, false);
        return;
    }
    if (!g_holding) {
        holdForward();
        g_holding = true;
    }
    if (b2Body* body = g_layer->bodyOf(g_layer->getTruckBody())) {
        const float angle = std::remainder(body->GetAngle(), 2.0f * 3.14159265f);
        if (std::abs(angle) > kFlipAngle)
            engine::Director::shared().getAccelerometer().deliver({angle > 0 ? 0.9 : -0.9, 0, 0, 0});
    }
}

std::string RunStart::report() {
    GameState* state = g_layer && g_layer->getGameState() ? g_layer->getGameState() : g_finished.get();
    // A run caught or wrecked in the second before its results screen comes has
    // ended, though no screen has said so yet.
    if (state && state->gameOver && g_end == "still driving")
        return describe(*state, state->caughtByCop ? "caught by the police" : "wrecked");
    if (state) return describe(*state, g_end);
    return g_report.empty() ? "no run" : g_report;
}
