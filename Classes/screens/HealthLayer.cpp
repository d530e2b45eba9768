/*
 * Runs the repair overlay: loading decides from the stored health whether it shows a wreck's
 * countdown or only the instant repair, and a per-frame update then drives the countdown. Buying
 * writes full health, takes the price from the balance and closes the overlay. Both buttons end in
 * runExit, and the end of the "Exit" timeline refreshes the map and removes the overlay. The
 * stored settings are the shared state, while damageTime is a copy taken once at loading.
 */
#include "screens/HealthLayer.h"

#include <cmath>

#include "screens/HealthLayerLoader.h"
#include "screens/MapLayer.h"
#include "bridges/NotificationX.h"
#include "shell/OverlayLayerLoader.h"
#include "shell/StoredSettings.h"
#include "shell/TextCompare.h"
#include "screens/UserInfoLayer.h"
#include "shell/WallClock.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelBMFont.h"

namespace {
engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
} // namespace

HealthLayer* HealthLayer::createLayer(engine::Ref* owner) {
    return createFromFile<HealthLayer>(
        kFile, owner, {{"HealthLayer", HealthLayerLoader::loader()}, {"OverlayLayer", OverlayLayerLoader::loader()}});
}

HealthLayer::~HealthLayer() {
    engine::setRetained(timerLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(repairLayer, static_cast<engine::Layer*>(nullptr));
    engine::setRetained(buyLayer, static_cast<engine::Layer*>(nullptr));
}

engine::MenuHandler HealthLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedBuy", clickedBuy);
    RIDGEHAUL_BIND_SELECTOR("clickedClose", clickedClose);
    return {};
}

bool HealthLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("timerLabel", engine::LabelBMFont, timerLabel);
    RIDGEHAUL_BIND_MEMBER("repairLayer", engine::Layer, repairLayer);
    RIDGEHAUL_BIND_MEMBER("buyLayer", engine::Layer, buyLayer);
    return false;
}

// Health at or below 0 means a wreck. Only then is the deadline read and counting set, which
// onEnter later turns into a scheduled update.
void HealthLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    if (store().getFloatForKey(StoredSettings::kHealth, StoredSettings::kHealthFallback) <= 0) {
        damageTime = store().getIntegerForKey(StoredSettings::kDamageTime, 0);
        counting = true;
    } else {
        // Only damaged, not wrecked: the instant repair alone, centred.
        if (repairLayer) repairLayer->setVisible(false);
        // A parent 320 high puts the buy layer at y = 160.
        if (buyLayer && buyLayer->getParent())
            buyLayer->setPositionY(buyLayer->getParent()->getContentSize().height / 2);
    }
}

void HealthLayer::onEnter() {
    ScreenLayer::onEnter();
    if (counting) scheduleUpdate();
}

void HealthLayer::update(float) {
    std::int64_t now = WallClock::now();
    // The comparison is strict: with a deadline of 1000, second 1000 still shows a countdown of 0
    // and second 1001 ends it.
    if (damageTime < now) {
        unscheduleUpdate();
        counting = false;
        // The repairs are done (the map writes full health this frame): nothing is left to buy.
        if (repairLayer) repairLayer->setVisible(false);
        if (buyLayer) buyLayer->setVisible(false);
    } else if (timerLabel) {
        timerLabel->setString(MapLayer::formatCountdown(damageTime - now));
    }
}

void HealthLayer::runEnter() {
    if (animationManager) animationManager->run("Enter");
}

void HealthLayer::runExit() {
    if (leaving) return;
    leaving = true;
    if (animationManager) animationManager->run("Exit");
}

// Health 40 needs repair whatever the clock says; health 0 needs it only until damageTime has
// passed, by the same strict test as update.
bool HealthLayer::repairNeeded() const {
    float health = store().getFloatForKey(StoredSettings::kHealth, StoredSettings::kHealthFallback);
    if (health >= 100.0f) return false;
    // A wreck whose deadline has passed is repaired already, whether or not a frame has said so yet.
    return !(health <= 0 && damageTime < WallClock::now());
}

void HealthLayer::clickedBuy(engine::Ref*) {
    // A second press while the overlay closes would pay for the same repair again.
    if (leaving) return;
    int dollars = store().getIntegerForKey(StoredSettings::kDollars, 0);
    // With too few dollars or nothing to repair, the purchase is skipped but the overlay still
    // closes.
    if (dollars >= kRepairPrice && repairNeeded()) {
        // Read before the next write replaces it with 100; a health of 37.8 is logged as "37".
        int health = static_cast<int>(std::trunc(store().getFloatForKey(StoredSettings::kHealth, 0)));
        engine::Analytics::shared().logEvent("FixDamage", {{"health", std::to_string(health)}});
        store().setFloatForKey(StoredSettings::kHealth, 100.0f);
        StoredSettings::addToBalance(StoredSettings::kDollars, -kRepairPrice);
        // Flushed once, after both the health and the balance have changed.
        store().flush();
        engine::AudioEngine::shared().playEffect("wrench.mp3");
        if (auto* map = dynamic_cast<MapLayer*>(getParent()); map && map->getUserInfoLayer())
            map->getUserInfoLayer()->updateStats();
        NotificationX::unscheduleNotifications();
    }
    runExit();
}

void HealthLayer::clickedClose(engine::Ref*) { runExit(); }

void HealthLayer::timelineCompleted(const std::string& name) {
    if (TextCompare::equalsIgnoringCase(name, "Enter")) {
        addTouches(getChildren());
    } else if (TextCompare::equalsIgnoringCase(name, "Exit")) {
        // Must come before the removal: afterwards getParent() no longer leads to the map.
        if (auto* map = dynamic_cast<MapLayer*>(getParent())) map->updateHealth();
        // The extra reference keeps this object alive through removeFromParent, and autorelease
        // gives it back later.
        retain();
        removeFromParent();
        autorelease();
    }
}
