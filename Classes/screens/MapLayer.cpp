/*
 * Drives the map between runs from two stored values, the truck's health and the player's rank,
 * which decide the enabled locations, the health display and the repair countdown. Entering builds
 * the health bar, refreshes everything and schedules update, which restores a wreck once its
 * repair time has passed. Clicks set nextScreen and run an exit timeline; timelineCompleted then
 * builds the following screen. The GameState made on loading takes the chosen location along to
 * the pre-play screen, and its ownership moves with it.
 */
#include "screens/MapLayer.h"

#include <cmath>
#include <cstdio>

#include "shell/GameState.h"
#include "screens/HealthLayer.h"
#include "screens/MainLayer.h"
#include "screens/MapLayerLoader.h"
#include "screens/PrePlayLayer.h"
#include "app/ScreenHandOver.h"
#include "shell/StoredSettings.h"
#include "shell/TextCompare.h"
#include "screens/UserInfoLayer.h"
#include "screens/UserInfoLayerLoader.h"
#include "shell/WallClock.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"

namespace {
engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
// Read afresh from the store wherever it is needed; the health field is only a copy that must be
// reloaded after the stored value changes.
float storedHealth() { return store().getFloatForKey(StoredSettings::kHealth, StoredSettings::kHealthFallback); }
} // namespace

MapLayer* MapLayer::createLayer(engine::Ref* owner) {
    return createFromFile<MapLayer>(kFile, owner,
                                    {{"MapLayer", MapLayerLoader::loader()}, {"UserInfoLayer", UserInfoLayerLoader::loader()}});
}

MapLayer::~MapLayer() {
    engine::log("destroy map layer");
    delete gameState;  // still ours unless the pre-play screen took it
    engine::setRetained(healthBar, static_cast<engine::ProgressTimer*>(nullptr));
    engine::setRetained(userInfoLayer, static_cast<UserInfoLayer*>(nullptr));
    for (auto*& item : locMenu) engine::setRetained(item, static_cast<engine::MenuItemImage*>(nullptr));
    for (auto*& message : locMessage) engine::setRetained(message, static_cast<engine::Layer*>(nullptr));
    engine::setRetained(healthBack, static_cast<engine::Sprite*>(nullptr));
    engine::setRetained(healthBtn, static_cast<engine::MenuItemImage*>(nullptr));
    engine::setRetained(healthLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(fixLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(healthTitleLabel, static_cast<engine::LabelBMFont*>(nullptr));
}

// The gate is exclusive, as updateLocations tests rank > gate. A location without a case yields 0.
int MapLayer::rankGateOf(int location) {
    switch (location) {
    case 2: return 4;
    case 3: return 11;
    case 4: return 24;
    default: return 0;  // 1 always; 5 is gated by the newsletter instead
    }
}

// Negative time is clamped, so -5 gives "0:00". Minutes are not folded into hours: 3725 seconds
// gives 62 and 5, shown as "62:05".
std::string MapLayer::formatCountdown(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02d", static_cast<long long>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

// Locations count from 1 and the array from 0. The result is null outside 1 to 5, and also when
// the layout bound no such button.
engine::MenuItemImage* MapLayer::getLocationButton(int location) const {
    return location >= 1 && location <= kLocationCount ? locMenu[location - 1] : nullptr;
}

// Null for locations 1 and 5 as well, since bindMember fills no message for them.
engine::Node* MapLayer::getLockMessage(int location) const {
    return location >= 1 && location <= kLocationCount ? locMessage[location - 1] : nullptr;
}

engine::MenuHandler MapLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedBack", clickedBack);
    RIDGEHAUL_BIND_SELECTOR("clickedLocation", onClickedLocation);
    RIDGEHAUL_BIND_SELECTOR("clickedHealth", clickedHealth);
    RIDGEHAUL_BIND_SELECTOR("clickedLeaderboards", onClickedLeaderboards);
    return {};
}

// A name not matched here is passed on to the badge, but only if userInfoLayer is already bound
// and the target is this map. The badge must therefore be bound before its own nodes can reach it.
bool MapLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("userInfoLayer", UserInfoLayer, userInfoLayer);
    RIDGEHAUL_BIND_MEMBER("loc1Menu", engine::MenuItemImage, locMenu[0]);
    RIDGEHAUL_BIND_MEMBER("loc2Menu", engine::MenuItemImage, locMenu[1]);
    RIDGEHAUL_BIND_MEMBER("loc3Menu", engine::MenuItemImage, locMenu[2]);
    RIDGEHAUL_BIND_MEMBER("loc4Menu", engine::MenuItemImage, locMenu[3]);
    RIDGEHAUL_BIND_MEMBER("loc5Menu", engine::MenuItemImage, locMenu[4]);
    RIDGEHAUL_BIND_MEMBER("loc2Message", engine::Layer, locMessage[1]);
    RIDGEHAUL_BIND_MEMBER("loc3Message", engine::Layer, locMessage[2]);
    RIDGEHAUL_BIND_MEMBER("loc4Message", engine::Layer, locMessage[3]);
    RIDGEHAUL_BIND_MEMBER("healthBack", engine::Sprite, healthBack);
    RIDGEHAUL_BIND_MEMBER("healthBtn", engine::MenuItemImage, healthBtn);
    RIDGEHAUL_BIND_MEMBER("healthLabel", engine::LabelBMFont, healthLabel);
    RIDGEHAUL_BIND_MEMBER("fixLabel", engine::LabelBMFont, fixLabel);
    RIDGEHAUL_BIND_MEMBER("healthTitleLabel", engine::LabelBMFont, healthTitleLabel);
    // The badge's own nodes sit inside this file; it binds them itself.
    if (userInfoLayer && target == static_cast<engine::Ref*>(this))
        return userInfoLayer->bindMember(userInfoLayer, name, node);
    return false;
}

// Deleting first keeps a repeated load from leaking the earlier state. Health is loaded here so
// that the field is valid before the map enters the stage.
void MapLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    delete gameState;
    gameState = new GameState();
    health = storedHealth();
}

// May run more than once for one map: the bar is built only while healthBar is null, whereas the
// display, repair time and timeline are renewed on each entry.
void MapLayer::onEnter() {
    ScreenLayer::onEnter();
    if (healthBack && healthBack->getParent() && !healthBar) {
        engine::Sprite* image = engine::Sprite::create(kHealthImage);
        engine::ProgressTimer* bar = engine::ProgressTimer::create(image);
        bar->setType(engine::ProgressTimer::Type::Bar);
        // With this midpoint and a change rate along x only, the bar is cut horizontally from its
        // left edge: at 40 percent the left 40 percent of the image shows.
        bar->setMidpoint(engine::Vec2(0, 0));
        bar->setBarChangeRate(engine::Vec2(1, 0));
        bar->setAnchorPoint(healthBack->getAnchorPoint());
        bar->setPosition(healthBack->getPosition());
        bar->setScaleX(healthBack->getScaleX());
        bar->setScaleY(healthBack->getScaleY());
        bar->setName("healthBar");
        // The bar goes one step above its background and the label two, so the percentage stays
        // readable over the bar. With the background at depth 3, they get 4 and 5.
        int depth = healthBack->getLocalZOrder();
        healthBack->getParent()->addChild(bar, depth + 1);
        if (healthLabel && healthLabel->getParent() == healthBack->getParent())
            healthBack->getParent()->reorderChild(healthLabel, depth + 2);
        engine::setRetained(healthBar, bar);
    }
    updateLocations();
    updateHealth();
    // Must be loaded before update runs, which compares it with the clock. Without a stored time
    // it is 0, so a wreck is repaired at the first update.
    damageTime = store().getIntegerForKey(StoredSettings::kDamageTime, 0);
    if (animationManager) animationManager->run(enterTimeline.empty() ? "Enter" : enterTimeline);
    scheduleUpdate();
}

// Brings the display in line with the stored health. The field is reloaded first because
// updateLocations, called further down, reads it rather than the store.
void MapLayer::updateHealth() {
    health = storedHealth();
    if (healthTitleLabel) healthTitleLabel->setString("damage remaining");
    // The fraction is cut off, not rounded: 99.6 shows "99%" and keeps the repair button visible,
    // so "100%" appears only for a whole truck.
    bool whole = health >= 100.0f;
    if (healthLabel)
        healthLabel->setString(whole ? "100%" : std::to_string(static_cast<int>(std::trunc(health))) + "%");
    if (healthBtn) healthBtn->setVisible(!whole);
    if (fixLabel) fixLabel->setVisible(!whole);
    if (healthBtn) {
        // A repeated call must not pile a second pulse on a running one. The opacity is reset too,
        // since the stopped fade may have left the button half transparent.
        healthBtn->stopAllActions();
        healthBtn->setOpacity(255);
        if (health <= 0) {
            if (healthTitleLabel) healthTitleLabel->setString("repair time left");
            // One pulse takes 0.8 seconds, down to opacity 100 and back to 255, and repeats until
            // updateHealth stops it.
            healthBtn->runAction(engine::RepeatForever::create(
                engine::Sequence::create({engine::FadeTo::create(0.4f, 100), engine::FadeTo::create(0.4f, 255)})));
        }
    }
    updateLocations();
    if (healthBar) healthBar->setPercentage(health);
}

// A wreck closes every location whatever the rank; otherwise the rank gates decide.
void MapLayer::updateLocations() {
    if (health <= 0) {
        for (auto* item : locMenu)
            if (item) item->setEnabled(false);
        return;
    }
    // All buttons are enabled before the gates are applied, which lifts the lock a wreck left
    // behind. Location 5 stays enabled even without the newsletter, because that check is made on
    // the click.
    for (auto* item : locMenu)
        if (item) item->setEnabled(true);
    int rank = store().getIntegerForKey(StoredSettings::kXpLevel, StoredSettings::kXpLevelFallback);
    // At rank 11, location 4 stays closed (11 > 24 fails), location 3 too (11 > 11 fails), and
    // location 2 opens (11 > 4).
    for (int location : {4, 3, 2}) {
        if (rank > rankGateOf(location)) {
            if (locMessage[location - 1]) locMessage[location - 1]->setVisible(false);
        } else if (locMenu[location - 1]) {
            locMenu[location - 1]->setEnabled(false);
        }
    }
}

// Does work only for a wreck. The comparison is strict: with damageTime equal to now the label
// reads "0:00", and the repair follows once the clock has moved on.
void MapLayer::update(float) {
    if (health > 0) return;
    std::int64_t now = WallClock::now();
    if (damageTime < now) {
        store().setFloatForKey(StoredSettings::kHealth, 100.0f);
        store().flush();
        // Reloads the field as 100, so later updates return at once, and also ends the pulse and
        // reopens the locations.
        updateHealth();
    } else if (healthLabel) {
        healthLabel->setString(formatCountdown(damageTime - now));
    }
}

// Stores no destination; with nextScreen empty, "Exit" leads to the main screen.
void MapLayer::clickedBack(engine::Ref*) {
    if (animationManager) animationManager->run("Exit");
}

void MapLayer::onClickedLeaderboards(engine::Ref*) {
    nextScreen = "Leaderboards";
    if (animationManager) animationManager->run("Exit");
}

// The button's tag carries the location number, so the tags in the layout must match the numbering
// used here. A sender that is not a node is ignored.
void MapLayer::onClickedLocation(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    int location = node->getTag();
    // Without the sign-up, location 5 leads to the newsletter page instead of a run, and gameState
    // is left untouched.
    if (location == 5 &&
        !store().getBoolForKey(StoredSettings::kNewsletterEmail, StoredSettings::kNewsletterEmailFallback)) {
        nextScreen = "Newsletter";
        if (animationManager) animationManager->run("Exit");
        return;
    }
    // Recorded before the timeline starts, because the state is handed over when it completes.
    if (gameState) gameState->location = location;
    nextScreen = "PrePlay";
    if (animationManager) animationManager->run("ExitToPrePlay");
}

void MapLayer::clickedHealth(engine::Ref*) {
    // The health button works while the map is still coming in, and a wreck's
    // overlay opens by itself once it is in: one overlay serves both.
    for (engine::Node* child : getChildren())
        if (dynamic_cast<HealthLayer*>(child)) return;
    if (HealthLayer* overlay = HealthLayer::createLayer(nullptr)) addChild(overlay, 100);
}

// Second half of every departure, and the point where a wreck's overlay opens after the map has
// come in. The timeline names must match those run by the click handlers.
void MapLayer::timelineCompleted(const std::string& name) {
    if (name == "Enter" || name == "EnterFromPrePlay") {
        health = storedHealth();
        if (health <= 0) clickedHealth();
    } else if (name == "ExitToPrePlay") {
        if (nextScreen != "PrePlay") return;
        PrePlayLayer* prePlay = PrePlayLayer::createLayer(nullptr);
        if (!prePlay) return;
        // Ownership moves only after the pre-play screen exists; if its creation fails, the state
        // stays here for the destructor to delete. The field must be cleared, or this map would
        // delete a state the next screen still uses.
        GameState* state = gameState;
        gameState = nullptr;  // the pre-play screen owns it now
        prePlay->setGameState(state);
        ScreenHandOver::replaceScene(prePlay);
    } else if (name == "Exit") {
        engine::Layer* next = nullptr;
        if (nextScreen == "Leaderboards") next = ScreenHandOver::leaderboard("MapLayer");
        else if (nextScreen == "Newsletter") next = ScreenHandOver::newsletter("MapLayer");
        else next = MainLayer::createLayer(nullptr);
        if (next) ScreenHandOver::replaceScene(next);
    }
}
