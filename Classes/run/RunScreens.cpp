/*
 * Passes a run's session on when the driving screen is done with it. Each way out logs first, then
 * gives the session to its installed handler, which owns it from then on; with no handler the
 * session is deleted and an empty scene takes over.
 */
#include "run/RunScreens.h"

#include "shell/GameState.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
// A function-local static is built on first use, so a handler can be installed even during static
// initialization.
RunScreens::ResultsHandler& resultsHandler() {
    static RunScreens::ResultsHandler handler;
    return handler;
}
RunScreens::MapHandler& mapHandler() {
    static RunScreens::MapHandler handler;
    return handler;
}
RunScreens::PrePlayHandler& prePlayHandler() {
    static RunScreens::PrePlayHandler handler;
    return handler;
}

void showEmptyScene() { engine::Director::shared().replaceScene(engine::Scene::create()); }
} // namespace

// Replaces the earlier handler; an empty one brings back the fallback.
void RunScreens::setResultsHandler(ResultsHandler handler) { resultsHandler() = std::move(handler); }
void RunScreens::setMapHandler(MapHandler handler) { mapHandler() = std::move(handler); }
void RunScreens::setPrePlayHandler(PrePlayHandler handler) { prePlayHandler() = std::move(handler); }

// A null state skips the log but still reaches the handler.
void RunScreens::openResults(GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect) {
    // Logged before the hand-over, since the receiver may delete the session. Being caught is
    // tested first, so a caught truck with health 0 is reported as caught, not wrecked.
    if (state)
        engine::log("Run over: %.1f miles, %d coins, %d checkpoints, %s", state->distance, state->runCoins,
                    state->checkpointsPassed,
                    state->caughtByCop ? "caught by the police" : (state->health <= 0 ? "wrecked" : "ended"));
    if (resultsHandler()) {
        resultsHandler()(state, snapshot, rect);
        return;
    }
    // No results screen in this build: the session ends here.
    delete state;
    showEmptyScene();
}

void RunScreens::openMap(GameState* state) {
    engine::log("Run quit from the pause overlay after %.3f miles", state ? state->distance : 0.0f);
    if (mapHandler()) {
        mapHandler()(state);
        return;
    }
    // Deleting a null session is harmless.
    delete state;
    showEmptyScene();
}

void RunScreens::openPrePlay(GameState* state) {
    engine::log("Run left from its shop before it began");
    if (prePlayHandler()) {
        prePlayHandler()(state);
        return;
    }
    delete state;
    showEmptyScene();
}
