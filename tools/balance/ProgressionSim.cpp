#include "ProgressionSim.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "BalanceOptions.h"
#include "MissionPlayer.h"
#include "DesktopHost.h"
#include "ProcessPool.h"
#include "RunStart.h"
#include "ScratchDir.h"
#include "SeededRun.h"
#include "progress/Achievement.h"
#include "run/PlayLayer.h"
#include "run/PrePlayBuyLayer.h"
#include "shell/GameState.h"
#include "app/ScreenHandOver.h"
#include "screens/GameOverLayer.h"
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

// Runs in a row in which a truck completed no mission: a truck whose missions
// have gone dry for kDryRuns is left for an older one whose list still pays.
constexpr int kDryRuns = 10;

// The newest unlocked truck (the one of the highest unlock rank); with `dry`,
// the newest whose missions have not gone dry, and the newest when all have.
int chosenTruck(const std::map<int, int>* dry = nullptr) {
    int chosen = 1, fresh = -1;
    for (int t = 1; t <= 10; ++t) {
        if (t > 1 && !(StoredSettings::isTruckUnlocked(t) && rankReached(t))) continue;
        if (Truck(t).unlockRank >= Truck(chosen).unlockRank) chosen = t;
        const auto it = dry ? dry->find(t) : std::map<int, int>::const_iterator{};
        const bool paying = dry && (it == dry->end() || it->second < kDryRuns);
        if (paying && (fresh < 0 || Truck(t).unlockRank >= Truck(fresh).unlockRank)) fresh = t;
    }
    return fresh > 0 ? fresh : chosen;
}

// Experience each open location paid in its last runs: with them, the player
// drives a newly opened location kTryRuns times and then wherever the last
// kTryRuns runs paid best (the newest location on a tie); a location left for
// kRetryAfter runs is tried again, as the trucks and upgrades have changed.
constexpr std::size_t kTryRuns = 3;
constexpr int kRetryAfter = 25;
struct Takings {
    std::map<int, std::deque<int>> xp;
    std::map<int, int> lastRun;

    void add(int location, int run, int gained) {
        std::deque<int>& paid = xp[location];
        paid.push_back(gained);
        if (paid.size() > kTryRuns) paid.pop_front();
        lastRun[location] = run;
    }
};

int chosenLocation(Takings* takings = nullptr, int run = 0) {
    int chosen = 1;
    double best = -1;
    for (int l = 1; l <= kLocationsByRank; ++l) {
        if (!locationOpen(l)) continue;
        if (!takings) {
            chosen = l;
            continue;
        }
        std::deque<int>& paid = takings->xp[l];
        if (run - takings->lastRun[l] > kRetryAfter) paid.clear();
        if (paid.size() < kTryRuns) return l;
        double sum = 0;
        for (int xp : paid) sum += xp;
        if (sum / static_cast<double>(paid.size()) >= best) best = sum / static_cast<double>(paid.size()), chosen = l;
    }
    return chosen;
}

// A truck whose rank is reached but whose price the dollars do not cover yet.
bool truckWaiting() {
    for (int t = 2; t <= 10; ++t)
        if (!Truck(t).offerOnly && rankReached(t) && !StoredSettings::isTruckUnlocked(t)) return true;
    return false;
}

// Coins kept back for the nitrous and doubler the truck's next missions name.
int powerUpReserve(int truck) {
    int reserve = 0;
    for (const std::string& kind : MissionPlayer::nextKinds(truck)) {
        if (kind == "nitrous" && store().getIntegerForKey(StoredSettings::kNitrous, 0) < 1)
            reserve += PrePlayBuyLayer::kNitrousPrice;
        if (kind == "doubler" && store().getIntegerForKey(StoredSettings::kDoubler, 0) < 1)
            reserve += PrePlayBuyLayer::kDoublerPrice;
    }
    return reserve;
}

// Buys the cheapest next upgrade of the truck (engine first on a tie) until
// the coins above `reserve` run out.
int buyUpgrades(TruckUpgradeLayer* panel, int truck, int reserve) {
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
        if (row < 0 || coins() - reserve < TruckUpgradeLayer::upgradePrice(level)) return bought;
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
// when `mayPay` and the dollars allow, otherwise let the repair time pass.
std::string repair(bool mayPay, std::string& error) {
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
    if (mayPay && dollars() >= HealthLayer::kRepairPrice) {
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

// Player p's child appends to its own part file; the parent joins them at the end.
std::string partOf(const std::string& outDir, int player) {
    return (std::filesystem::path(outDir) / ProgressionSim::kFileName).string() + ".part" + std::to_string(player);
}

bool writeLine(const std::string& path, const std::string& line) {
    std::ofstream out(path, std::ios::app);
    out << line << '\n';
    out.flush();
    return static_cast<bool>(out);
}

struct Turn {
    int truck = 1;
    int location = 1;
};

// The slugs of the missions the results screen has just completed, such as "first-mile;first-nitrous".
std::string completedMissions() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    std::string list;
    if (!scene) return list;
    for (engine::Node* child : scene->getChildren()) {
        auto* results = dynamic_cast<GameOverLayer*>(child);
        const GameState* state = results ? results->getGameState() : nullptr;
        if (!state) continue;
        for (const auto& mission : state->missions)
            if (mission->complete) list += (list.empty() ? "" : ";") + mission->slug;
    }
    return list;
}

// `levels` are those the run was driven with.
std::string rowText(int run, const Turn& turn, const std::string& levels, const RunRecord& r,
                    const std::string& repaired, int player, const std::string& completed, const std::string& used) {
    char line[1024];
    std::snprintf(line, sizeof line, "%d,%d,%d,%s,%u,%.3f,%d,%s,%d,%d,%d,%d,%.1f,%s,%s,%d,%s,%d,%s,%s", run, turn.truck,
                  turn.location, levels.c_str(), r.seed, static_cast<double>(r.distance), r.coins, r.end.c_str(),
                  rank(), store().getIntegerForKey(StoredSettings::kXp, 0), coins(), dollars(),
                  static_cast<double>(health()), trucksWhere(false).c_str(), trucksWhere(true).c_str(),
                  locationsOpen(), repaired.c_str(), player, completed.c_str(), used.c_str());
    return line;
}


} // namespace

const char* ProgressionSim::csvHeader() {
    return "run,truck,location,levels,seed,distance,run_coins,end,rank,xp,coins,dollars,health,trucks_available,"
           "trucks_unlocked,locations_open,repair,player,completed,used";
}

namespace {

// One player's career in one session of the game (a child process), as a
// player plays run after run without closing it: the first run is the host's
// own --run, the next ones start the way --run starts one, each with its seed.
bool playCareer(const BalanceOptions& o, int player, const std::string& savePath, std::string& result) {
    HostOptions options;
    options.headless = true;
    options.dataDir = savePath;
    options.assetsDir = o.assets;
    const unsigned firstSeed = o.seed + static_cast<unsigned>(player) * static_cast<unsigned>(o.runs);
    options.seed = firstSeed;
    options.run = "1:1";
    options.frames = std::numeric_limits<long>::max();
    DesktopHost host(options);
    if (!host.start()) {
        result = "the game did not start";
        return false;
    }
    const std::string part = partOf(o.out, player);
    Turn turn;
    std::map<int, int> dryRuns;
    Takings takings;
    for (int run = 1; run <= o.runs; ++run) {
        const int xpBefore = store().getIntegerForKey(StoredSettings::kXp, 0);
        SeededRun::Setup s;
        s.location = turn.location;
        s.truck = turn.truck;
        s.style = o.styles.front();
        s.seed = firstSeed + static_cast<unsigned>(run - 1);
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
        // The wrench costs the dollars a waiting truck needs: only bought when none waits.
        MissionPlayer hands(s.style, !truckWaiting());
        std::optional<RunRecord> record;
        if (o.missionPlayer) {
            SeededRun::Setup own = s;
            own.style = DriveStyle::Hold;  // the player's own foot takes the style
            record = SeededRun::playOn(host, own, why, [&hands] { return hands.beforeFrame(); });
            if (record) record->style = styleName(s.style);
        } else {
            record = SeededRun::playOn(host, s, why);
        }
        const std::string completed = record && record->end != "driving" ? completedMissions() : "";
        if (record && record->end == "driving") quit(why);
        if (!record || !why.empty()) {
            result = "run " + std::to_string(run) + ": " + why;
            return false;
        }
        TruckUpgradeLayer* panel = TruckUpgradeLayer::create();
        panel->retain();
        unlockTrucks(panel);
        dryRuns[s.truck] = completed.empty() ? dryRuns[s.truck] + 1 : 0;
        takings.add(s.location, run, store().getIntegerForKey(StoredSettings::kXp, 0) - xpBefore);
        const Turn next{chosenTruck(o.missionPlayer ? &dryRuns : nullptr),
                        chosenLocation(o.missionPlayer ? &takings : nullptr, run)};
        buyUpgrades(panel, next.truck, o.missionPlayer ? powerUpReserve(next.truck) : 0);
        panel->release();
        // The player who plays for missions keeps its dollars for trucks and waits the repair out.
        const std::string repaired = repair(!o.missionPlayer, why);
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
        if (!writeLine(part, rowText(run, turn, levels, *record, repaired, player, completed,
                                     o.missionPlayer ? hands.used() : ""))) {
            result = "cannot write " + part;
            return false;
        }
        turn = next;
    }
    host.finish();
    return true;
}

} // namespace

bool ProgressionSim::run(const BalanceOptions& o, std::string& error) {
    const std::string path = (std::filesystem::path(o.out) / kFileName).string();
    for (int p = 0; p < o.players; ++p) std::filesystem::remove(partOf(o.out, p));
    // Each player is its own session in its own child, with its own save.
    ProcessPool pool(std::max(1, std::min(o.jobs, o.players)), !o.verbose);
    std::string failure;
    int failed = 0;
    const bool started = pool.run(
        static_cast<std::size_t>(o.players),
        [&](std::size_t p, std::string& result) {
            ScratchDir save;
            if (save.path().empty()) {
                result = "no scratch directory for the player's save";
                return false;
            }
            return playCareer(o, static_cast<int>(p), save.path(), result);
        },
        [&](std::size_t p, bool done, const std::string& text) {
            if (done) return;
            ++failed;
            failure = "player " + std::to_string(p) + ": " + text;
        },
        error);
    if (!started) return false;
    if (failed > 0) {
        error = failure;
        return false;
    }
    // The players one after the other, each in the order of its runs.
    std::ofstream out(path + ".part", std::ios::trunc);
    out << csvHeader() << '\n';
    for (int p = 0; p < o.players; ++p) {
        std::ifstream in(partOf(o.out, p));
        out << in.rdbuf();
        in.close();
        std::filesystem::remove(partOf(o.out, p));
    }
    out.close();
    if (!out || std::rename((path + ".part").c_str(), path.c_str()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    std::printf("progression: %s\n", path.c_str());
    return true;
}
