#include "SeededRun.h"

#include <stdlib.h>

#include <filesystem>
#include <typeinfo>
#include <system_error>

#include <box2d/box2d.h>

#include "CarefulDriver.h"
#include "RolloverCounter.h"
#include "DesktopHost.h"
#include "ScratchDir.h"
#include "HostOptions.h"
#include "RunStart.h"
#include "run/PlayLayer.h"
#include "screens/GameOverLayer.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
// Replaced by each play whose host started, even if no record came out; calling playOn directly
// leaves it alone.
std::string g_lastReport;

// Looks only at the direct children of the running scene and returns the first match, or null when
// there is no scene or no such screen.
template <class T>
T* runningScreen() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* screen = dynamic_cast<T*>(child)) return screen;
    return nullptr;
}

std::string runningScreenNames() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return "no scene";
    std::string names;
    for (engine::Node* child : scene->getChildren())
        names += (names.empty() ? "" : ", ") + std::string(typeid(*child).name());
    return names.empty() ? "an empty scene" : names;
}

// A player who has bought these levels for the truck; the game's first launch
// adds its own defaults around them, as it does for any save without them.
// A row labelled with levels the run did not have would be a lie, so the levels
// must be on disk (flushAndWait: flush() no longer says whether a write failed).
bool writeLevels(const std::string& dataDir, const SeededRun::Setup& setup) {
    auto& store = engine::SettingsStore::shared();
    store.close();
    if (!store.open(dataDir + engine::SettingsStore::kFileName)) return false;
    store.setIntegerForKey(StoredSettings::truckEngineKey(setup.truck), setup.engine);
    store.setIntegerForKey(StoredSettings::truckShocksKey(setup.truck), setup.shocks);
    store.setIntegerForKey(StoredSettings::truckTiresKey(setup.truck), setup.tires);
    const bool written = store.flushAndWait();
    store.close();
    return written;
}

// How a run that is over ended, as its row says it.
const char* endOf(const GameState& state) { return state.caughtByCop ? "police" : "wreck"; }

// The levels come from the setup, not from the save. ProgressionSim, whose levels change in the
// save, therefore reads them itself before each run.
RunRecord recordOf(const SeededRun::Setup& setup, const GameState& state, const std::string& end, long frames) {
    RunRecord r;
    r.truck = setup.truck;
    r.location = setup.location;
    r.engine = setup.engine;
    r.shocks = setup.shocks;
    r.tires = setup.tires;
    r.style = styleName(setup.style);
    r.seed = setup.seed;
    r.distance = state.distance;
    r.time = state.elapsed;
    r.checkpoints = state.checkpointsPassed;
    r.cargoDelivered = state.cargoDelivered;
    r.coins = state.runCoins;
    r.health = state.health;
    r.end = end;
    r.frames = frames;
    return r;
}

} // namespace

std::optional<RunRecord> SeededRun::play(const Setup& setup, std::string& error, const AfterRun& after) {
    // Declared outside the host's block so that it outlives both the host and the open store,
    // which use the directory.
    std::optional<ScratchDir> scratch;
    std::string dataDir = setup.dataDir;
    if (dataDir.empty()) {
        scratch.emplace();
        dataDir = scratch->path();
        if (dataDir.empty()) {
            error = "no temporary directory for the run's data";
            return std::nullopt;
        }
        // Levels are written only into a scratch save; for a directory given by the caller they
        // are merely recorded. 1/1/1 writes nothing, while 1/1/2 writes all three.
        if ((setup.engine != 1 || setup.shocks != 1 || setup.tires != 1) && !writeLevels(dataDir, setup)) {
            error = "the upgrade levels could not be written to " + dataDir;
            return std::nullopt;
        }
    } else if (dataDir.back() != '/') {
        dataDir += '/';
    }

    HostOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.assetsDir = setup.assetsDir;
    options.seed = setup.seed;
    // Location first, then truck: location 2 with truck 5 gives "2:5".
    options.run = std::to_string(setup.location) + ":" + std::to_string(setup.truck);
    options.frames = setup.maxFrames;

    std::optional<RunRecord> record;
    {
        DesktopHost host(options);
        if (!host.start()) {
            error = "the game did not start the run " + options.run;
            host.finish();
            engine::SettingsStore::shared().close();
            return std::nullopt;
        }
        record = playOn(host, setup, error);
        g_lastReport = RunStart::report();
        // Called before the host finishes, so the callback can still look at the game as the run
        // left it. Without a record it is skipped.
        if (record && after) after(*record);
        host.finish();
    }
    engine::SettingsStore::shared().close();
    return record;
}

std::optional<RunRecord> SeededRun::playOn(DesktopHost& host, const Setup& setup, std::string& error,
                                           const std::function<bool()>& beforeFrame) {
    // A results screen still up from an earlier run is not this run's: only one
    // that follows this run's driving screen counts.
    bool driving = false;
    CarefulDriver careful;
    RolloverCounter rollovers;
    std::optional<RunRecord> record;
    long frames = 0;
    while (frames < setup.maxFrames) {
        if (setup.style == DriveStyle::Careful) careful.beforeFrame();
        if (beforeFrame && !beforeFrame()) break;
        const bool going = host.runFrame();
        ++frames;
        // The results screen is on the stage once the run has been settled.
        PlayLayer* layer = runningScreen<PlayLayer>();
        driving = driving || layer;
        if (b2Body* body = layer ? layer->bodyOf(layer->getTruckBody()) : nullptr) rollovers.onAngle(body->GetAngle());
        if (layer && setup.onFrame) setup.onFrame(*layer);
        if (GameOverLayer* results = runningScreen<GameOverLayer>(); results && driving) {
            if (const GameState* state = results->getGameState())
                record = recordOf(setup, *state, endOf(*state), frames);
            break;
        }
        if (!going || (driving && !layer)) break;
    }
    if (!record) {
        // The frame limit came with the driving screen up: still going, or ended in
        // the second before the results screen (its statistics are final then).
        PlayLayer* layer = runningScreen<PlayLayer>();
        if (const GameState* state = layer ? layer->getGameState() : nullptr)
            record = recordOf(setup, *state, state->gameOver ? endOf(*state) : "driving", frames);
        else
            error = "the run " + std::to_string(setup.location) + ":" + std::to_string(setup.truck) +
                    " left the driving screen without results (after " + std::to_string(frames) + " frames, " +
                    runningScreenNames() + " on the stage)";
    }
    if (record) record->rollovers = rollovers.count();
    return record;
}

std::string SeededRun::lastReport() { return g_lastReport; }
