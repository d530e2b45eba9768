#include "ProgressionSim.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "BalanceOptions.h"
#include "DesktopHost.h"
#include "ProcessPool.h"
#include "RunStart.h"
#include "ScratchDir.h"
#include "SeededRun.h"
#include "run/PlayLayer.h"
#include "app/ScreenHandOver.h"
#include "screens/HealthLayer.h"
#include "screens/MapLayer.h"
#include "screens/TruckUpgradeLayer.h"
#include "shell/StoredSettings.h"
#include "shell/Truck.h"
#include "shell/WallClock.h"
#include "engine/core/Random.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kLocationsByRank = 4;  // 5 opens with the newsletter, which this player never signs up for
constexpr int kScreenFrames = 600;   // frames a screen gets to reach its state

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
int rank() { return store().getIntegerForKey(StoredSettings::kXpLevel, StoredSettings::kXpLevelFallback); }
int coins() { return store().getIntegerForKey(StoredSettings::kCoins, 0); }
int dollars() { return store().getIntegerForKey(StoredSettings::kDollars, 0); }
float health() { return store().getFloatForKey(StoredSettings::kHealth, StoredSettings::kHealthFallback); }

void frame() { engine::Director::shared().mainLoop(DesktopHost::kFrameDt); }

// The pre-play screen's rank test reads the rank with fallback 0.
bool rankReached(int truck) {
    return store().getIntegerForKey(StoredSettings::kXpLevel, 0) >= Truck(truck).unlockRank;
}

bool locationOpen(int location) { return location == 1 || rank() > MapLayer::rankGateOf(location); }

int locationsOpen() {
    int open = 0;
    for (int l = 1; l <= kLocationsByRank; ++l) open += locationOpen(l) ? 1 : 0;
    if (store().getBoolForKey(StoredSettings::kNewsletterEmail, StoredSettings::kNewsletterEmailFallback)) ++open;
    return open;
}

// Trucks as a list such as "1;8": those unlocked, or those whose rank is reached.
std::string trucksWhere(bool unlocked) {
    std::string list;
    for (int t = 1; t <= 10; ++t) {
        if (Truck(t).offerOnly || !rankReached(t) || (unlocked && !StoredSettings::isTruckUnlocked(t))) continue;
        list += (list.empty() ? "" : ";") + std::to_string(t);
    }
    return list;
}

std::string levelsOf(int truck) {
    return std::to_string(store().getIntegerForKey(StoredSettings::truckEngineKey(truck), StoredSettings::kUpgradeLevelFallback)) +
           "/" + std::to_string(store().getIntegerForKey(StoredSettings::truckShocksKey(truck), StoredSettings::kUpgradeLevelFallback)) +
           "/" + std::to_string(store().getIntegerForKey(StoredSettings::truckTiresKey(truck), StoredSettings::kUpgradeLevelFallback));
}

// Loads the pre-play screen's truck panel for one truck as that screen does.
TruckUpgradeLayer* loadPanel(TruckUpgradeLayer* panel, int truck) {
    panel->loadTruck(truck, rankReached(truck), StoredSettings::isTruckUnlocked(truck), Truck(truck).offerOnly);
    return panel;
}

// Unlocks, cheapest first, every truck the rank opens and the dollars pay for.
void unlockTrucks(TruckUpgradeLayer* panel) {
    for (;;) {
        int best = -1;
        for (int t = 2; t <= 10; ++t) {
            Truck truck(t);
            if (truck.offerOnly || !rankReached(t) || StoredSettings::isTruckUnlocked(t)) continue;
            if (best < 0 || truck.unlockPrice < Truck(best).unlockPrice) best = t;
        }
        if (best < 0 || dollars() < Truck(best).unlockPrice) return;
        loadPanel(panel, best)->clickedUnlock(nullptr);
        if (!StoredSettings::isTruckUnlocked(best)) return;
    }
}

// The newest unlocked truck: the one of the highest unlock rank.
int chosenTruck() {
    int chosen = 1;
    for (int t = 2; t <= 10; ++t)
        if (StoredSettings::isTruckUnlocked(t) && rankReached(t) && Truck(t).unlockRank > Truck(chosen).unlockRank)
            chosen = t;
    return chosen;
}

int chosenLocation() {
    int chosen = 1;
    for (int l = 2; l <= kLocationsByRank; ++l)
        if (locationOpen(l)) chosen = l;
    return chosen;
}

// Buys the cheapest next upgrade of the truck (engine first on a tie) until the coins run out.
int buyUpgrades(TruckUpgradeLayer* panel, int truck) {
    int bought = 0;
    for (;;) {
        const std::string keys[3] = {StoredSettings::truckEngineKey(truck), StoredSettings::truckShocksKey(truck),
                                     StoredSettings::truckTiresKey(truck)};
        int row = -1, level = 0;
        for (int r = 0; r < 3; ++r) {
            const int l = store().getIntegerForKey(keys[r], StoredSettings::kUpgradeLevelFallback);
            if (l >= TruckUpgradeLayer::kTopLevel) continue;
            if (row < 0 || l < level) row = r, level = l;
        }
        if (row < 0 || coins() < TruckUpgradeLayer::upgradePrice(level)) return bought;
        TruckUpgradeLayer* layer = loadPanel(panel, truck);
        if (row == 0) layer->clickedEngine(nullptr);
        if (row == 1) layer->clickedShocks(nullptr);
        if (row == 2) layer->clickedTires(nullptr);
        if (store().getIntegerForKey(keys[row], StoredSettings::kUpgradeLevelFallback) == level) return bought;
        ++bought;
    }
}

HealthLayer* repairOverlay(MapLayer* map) {
    for (engine::Node* child : map->getChildren())
        if (auto* overlay = dynamic_cast<HealthLayer*>(child)) return overlay;
    return nullptr;
}

// A wrecked truck goes to the map, whose repair overlay opens by itself: pay
// when the dollars allow, otherwise let the repair time pass.
std::string repair(std::string& error) {
    if (health() > 0) return "";
    MapLayer* map = MapLayer::createLayer(nullptr);
    if (!map) {
        error = "the map screen could not be built";
        return "";
    }
    ScreenHandOver::replaceScene(map);
    HealthLayer* overlay = nullptr;
    for (int i = 0; i < kScreenFrames && !overlay; ++i) {
        frame();
        overlay = repairOverlay(map);
    }
    if (!overlay) {
        error = "the map did not open the repair overlay for a wrecked truck";
        return "";
    }
    std::string how = "waited";
    if (dollars() >= HealthLayer::kRepairPrice) {
        overlay->clickedBuy(nullptr);
        how = "paid";
    } else {
        // The player comes back once the deadline has passed.
        const std::int64_t deadline = store().getIntegerForKey(StoredSettings::kDamageTime, 0);
        WallClock::setSource([deadline] { return deadline + 1; });
    }
    for (int i = 0; i < kScreenFrames && health() <= 0; ++i) frame();
    WallClock::setSource({});
    if (health() <= 0) error = "the truck was not repaired";
    return how;
}

// A run the bot cannot end (stuck before the first checkpoint, where the police
// car only keeps its distance) is quit from the pause overlay, as a player would.
void quit(std::string& error) {
    PlayLayer* layer = PlayLayer::running();
    if (!layer) return;
    layer->onClickedPause();
    for (int i = 0; i < kScreenFrames / 4; ++i) frame();
    layer->onClickedQuit();
    for (int i = 0; i < kScreenFrames; ++i) {
        frame();
        engine::Scene* scene = engine::Director::shared().getRunningScene();
        if (scene && !scene->getChildren().empty() && dynamic_cast<MapLayer*>(scene->getChildren().front())) return;
    }
    error = "a run that did not end could not be quit";
}

// The child appends to the parent's part file, which the parent renames at the end.
bool writeLine(const std::string& outDir, const std::string& line) {
    std::ofstream out((std::filesystem::path(outDir) / ProgressionSim::kFileName).string() + ".part", std::ios::app);
    out << line << '\n';
    out.flush();
    return static_cast<bool>(out);
}

struct Turn {
    int truck = 1;
    int location = 1;
};

// `levels` are those the run was driven with.
std::string rowText(int run, const Turn& turn, const std::string& levels, const RunRecord& r,
                    const std::string& repaired) {
    char line[512];
    std::snprintf(line, sizeof line, "%d,%d,%d,%s,%u,%.3f,%d,%s,%d,%d,%d,%d,%.1f,%s,%s,%d,%s", run, turn.truck,
                  turn.location, levels.c_str(), r.seed, static_cast<double>(r.distance), r.coins, r.end.c_str(),
                  rank(), store().getIntegerForKey(StoredSettings::kXp, 0), coins(), dollars(),
                  static_cast<double>(health()), trucksWhere(false).c_str(), trucksWhere(true).c_str(),
                  locationsOpen(), repaired.c_str());
    return line;
}


} // namespace

const char* ProgressionSim::csvHeader() {
    return "run,truck,location,levels,seed,distance,run_coins,end,rank,xp,coins,dollars,health,trucks_available,"
           "trucks_unlocked,locations_open,repair";
}

bool ProgressionSim::run(const BalanceOptions& o, std::string& error) {
    ScratchDir save;
    if (save.path().empty()) {
        error = "no scratch directory for the player's save";
        return false;
    }
    const std::string path = (std::filesystem::path(o.out) / kFileName).string();
    std::ofstream out(path + ".part", std::ios::trunc);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    out << csvHeader() << std::endl;  // before the child appends its rows

    // One session of the game, as a player plays run after run without
    // closing it: the first run is the host's own --run, the next ones start
    // the way --run starts one, each with its seed.
    ProcessPool one(1, !o.verbose);
    bool ok = false;
    std::string failure;
    const bool started = one.run(
        1,
        [&](std::size_t, std::string& result) {
            HostOptions options;
            options.headless = true;
            options.dataDir = save.path();
            options.assetsDir = o.assets;
            options.seed = o.seed;
            options.run = "1:1";
            options.frames = std::numeric_limits<long>::max();
            DesktopHost host(options);
            if (!host.start()) {
                result = "the game did not start";
                return false;
            }
            Turn turn;
            for (int run = 1; run <= o.runs; ++run) {
                SeededRun::Setup s;
                s.location = turn.location;
                s.truck = turn.truck;
                s.style = o.styles.front();
                s.seed = o.seed + static_cast<unsigned>(run - 1);
                s.maxFrames = o.maxFrames();
                if (run > 1) {
                    engine::Random::shared().setSeed(s.seed);
                    if (!RunStart::begin(s.location, s.truck)) {
                        result = "run " + std::to_string(run) + " could not be started";
                        return false;
                    }
                }
                std::string why;
                const std::string levels = levelsOf(s.truck);
                auto record = SeededRun::playOn(host, s, why);
                if (record && record->end == "driving") quit(why);
                if (!record || !why.empty()) {
                    result = "run " + std::to_string(run) + ": " + why;
                    return false;
                }
                TruckUpgradeLayer* panel = TruckUpgradeLayer::create();
                panel->retain();
                unlockTrucks(panel);
                const Turn next{chosenTruck(), chosenLocation()};
                buyUpgrades(panel, next.truck);
                panel->release();
                const std::string repaired = repair(why);
                if (!why.empty()) {
                    result = "run " + std::to_string(run) + ": " + why;
                    return false;
                }
                // What the player bought must be on disk before the row says so.
                if (!store().flushAndWait()) {
                    result = "run " + std::to_string(run) + ": the player's save could not be written";
                    return false;
                }
                // Row by row, so a long simulation shows how far it is.
                if (!writeLine(o.out, rowText(run, turn, levels, *record, repaired))) {
                    result = "cannot write " + path;
                    return false;
                }
                turn = next;
            }
            host.finish();
            return true;
        },
        [&](std::size_t, bool done, const std::string& text) {
            ok = done;
            failure = text;
        },
        error);
    out.close();
    if (!started) return false;
    if (!ok) {
        error = failure;
        return false;
    }
    if (std::rename((path + ".part").c_str(), path.c_str()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    std::printf("progression: %s\n", path.c_str());
    return true;
}
