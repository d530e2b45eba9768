/*
 * Runs the panel that sells a truck or its upgrades. loadTruck takes the truck and its lock state
 * from PrePlayLayer and shows one of four sections; the click handlers act on that remembered
 * truck, so it has to be called before any press. A purchase checks the balance, writes the goods
 * and the payment to the settings store, flushes, and then has the owner and the panel read the
 * store again.
 */
#include "screens/TruckUpgradeLayer.h"

#include "shell/GlobalActions.h"
#include "screens/PrePlayLayer.h"
#include "shell/StoredSettings.h"
#include "shell/Truck.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Layer.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

namespace {
engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
} // namespace

TruckUpgradeLayer* TruckUpgradeLayer::create() {
    auto* layer = new TruckUpgradeLayer();
    layer->autorelease();
    return layer;
}

TruckUpgradeLayer::~TruckUpgradeLayer() {
    engine::setRetained(availableLayer, static_cast<engine::Layer*>(nullptr));
    engine::setRetained(availableLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(unlockLayer, static_cast<engine::Layer*>(nullptr));
    engine::setRetained(unlockLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(fbLayer, static_cast<engine::Layer*>(nullptr));
    engine::setRetained(upgradeLayer, static_cast<engine::Layer*>(nullptr));
    // The four arrays share one index, the row: 0 for engine, 1 for shocks, 2 for tires.
    for (int i = 0; i < 3; ++i) {
        engine::setRetained(meter[i], static_cast<engine::Sprite*>(nullptr));
        engine::setRetained(menu[i], static_cast<engine::MenuItemImage*>(nullptr));
        engine::setRetained(label[i], static_cast<engine::LabelBMFont*>(nullptr));
        engine::setRetained(coins[i], static_cast<engine::Sprite*>(nullptr));
    }
}

// The price of going from this level to the next: 50, 150, 250 and 350 for levels 1 to 4, so a
// full row costs 800 coins.
int TruckUpgradeLayer::upgradePrice(int level) { return (level - 1) * 100 + 50; }

engine::MenuHandler TruckUpgradeLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedEngine", clickedEngine);
    RIDGEHAUL_BIND_SELECTOR("clickedShocks", clickedShocks);
    RIDGEHAUL_BIND_SELECTOR("clickedTires", clickedTires);
    RIDGEHAUL_BIND_SELECTOR("clickedUnlock", clickedUnlock);
    RIDGEHAUL_BIND_SELECTOR("clickedShare", clickedShare);
    return {};
}

// These nodes sit in the surrounding screen's file, so PrePlayLayer forwards their names here with
// this panel as the target. The index given to each row's nodes must agree with the Row values,
// because fillRow and buy index by them.
bool TruckUpgradeLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("availableLayer", engine::Layer, availableLayer);
    RIDGEHAUL_BIND_MEMBER("availableLabel", engine::LabelBMFont, availableLabel);
    RIDGEHAUL_BIND_MEMBER("unlockLayer", engine::Layer, unlockLayer);
    RIDGEHAUL_BIND_MEMBER("unlockLabel", engine::LabelBMFont, unlockLabel);
    RIDGEHAUL_BIND_MEMBER("fbLayer", engine::Layer, fbLayer);
    RIDGEHAUL_BIND_MEMBER("upgradeLayer", engine::Layer, upgradeLayer);
    RIDGEHAUL_BIND_MEMBER("engineMeter", engine::Sprite, meter[0]);
    RIDGEHAUL_BIND_MEMBER("shocksMeter", engine::Sprite, meter[1]);
    RIDGEHAUL_BIND_MEMBER("tiresMeter", engine::Sprite, meter[2]);
    RIDGEHAUL_BIND_MEMBER("engineMenu", engine::MenuItemImage, menu[0]);
    RIDGEHAUL_BIND_MEMBER("shocksMenu", engine::MenuItemImage, menu[1]);
    RIDGEHAUL_BIND_MEMBER("tiresMenu", engine::MenuItemImage, menu[2]);
    RIDGEHAUL_BIND_MEMBER("engineLabel", engine::LabelBMFont, label[0]);
    RIDGEHAUL_BIND_MEMBER("shocksLabel", engine::LabelBMFont, label[1]);
    RIDGEHAUL_BIND_MEMBER("tiresLabel", engine::LabelBMFont, label[2]);
    RIDGEHAUL_BIND_MEMBER("engineCoins", engine::Sprite, coins[0]);
    RIDGEHAUL_BIND_MEMBER("shocksCoins", engine::Sprite, coins[1]);
    RIDGEHAUL_BIND_MEMBER("tiresCoins", engine::Sprite, coins[2]);
    return false;
}

void TruckUpgradeLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // All sections start hidden, so nothing shows for a truck before loadTruck has chosen one.
    for (engine::Layer* section : sections())
        if (section) section->setVisible(false);
}

void TruckUpgradeLayer::onExit() {
    engine::Node::onExit();
    // The panel may still be held after it leaves the scene, so it drops its pointer to the
    // screen. The uses of owner in the click handlers test it for null for that reason.
    owner = nullptr;
}

// The key depends on the remembered truck as well as the row, so the same row has a separate level
// for each truck. Tires leaves the switch to reach the last return, which gives every path a
// value.
std::string TruckUpgradeLayer::levelKey(Row row) const {
    switch (row) {
    case Row::Engine: return StoredSettings::truckEngineKey(truck);
    case Row::Shocks: return StoredSettings::truckShocksKey(truck);
    case Row::Tires: break;
    }
    return StoredSettings::truckTiresKey(truck);
}

void TruckUpgradeLayer::loadTruck(int truckNumber, bool rankReachedNow, bool unlockedNow, bool offerOnlyNow) {
    engine::log("loading truck: %i", truckNumber);
    truck = truckNumber;
    rankReached = rankReachedNow;
    unlocked = unlockedNow;
    offerOnly = offerOnlyNow;
    Truck descriptor(truck);

    engine::Layer* shown = nullptr;
    // The order of these tests matters. Rank comes first, so a truck already unlocked still shows
    // the rank notice while the rank is too low, and an unlocked truck shows its upgrades even if
    // it is marked offerOnly.
    if (!rankReached) {
        if (availableLabel) availableLabel->setString("Unlocks at rank " + std::to_string(descriptor.unlockRank));
        shown = availableLayer;
    } else if (unlocked) {
        for (Row row : {Row::Engine, Row::Shocks, Row::Tires}) fillRow(row);
        shown = upgradeLayer;
    } else if (offerOnly) {
        shown = fbLayer;
    } else {
        if (unlockLabel) unlockLabel->setString(std::to_string(descriptor.unlockPrice));
        // Compared with the dollar balance, while the upgrade rows compare with coins. The button
        // is looked up by name because it is not a bound member, and it is null if the section is
        // missing.
        GlobalActions::markAffordable(
            unlockLabel, unlockLayer ? dynamic_cast<engine::MenuItem*>(unlockLayer->findDescendantByName("unlockBtn")) : nullptr,
            store().getIntegerForKey(StoredSettings::kDollars, 0) >= descriptor.unlockPrice);
        shown = unlockLayer;
    }
    // Showing one and hiding the rest in a single pass clears whatever the previous truck had left
    // visible.
    for (engine::Layer* section : sections())
        if (section) section->setVisible(section == shown);
}

void TruckUpgradeLayer::fillRow(Row row) {
    int i = static_cast<int>(row);
    int level = store().getIntegerForKey(levelKey(row), StoredSettings::kUpgradeLevelFallback);
    // A missing frame is only logged; the price and button of the row are still set below.
    if (meter[i] && !meter[i]->setSpriteFrame("meter" + std::to_string(level)))
        engine::log("TruckUpgradeLayer: no meter frame for level %d", level);
    // Level 5 and above count as the top, where nothing is left to buy, so the price, coins and
    // button all go.
    bool top = level > 4;
    if (coins[i]) coins[i]->setVisible(!top);
    if (label[i]) {
        label[i]->setVisible(!top);
        if (!top) label[i]->setString(std::to_string(upgradePrice(level)));
    }
    if (menu[i]) {
        menu[i]->setVisible(!top);
        menu[i]->setEnabled(!top);
    }
    // A row at the top has no price to mark, and upgradePrice has no meaning there.
    if (!top)
        GlobalActions::markAffordable(label[i], menu[i],
                                      store().getIntegerForKey(StoredSettings::kCoins, 0) >= upgradePrice(level));
}

void TruckUpgradeLayer::buy(Row row, engine::Ref* sender) {
    std::string key = levelKey(row);
    int level = store().getIntegerForKey(key, StoredSettings::kUpgradeLevelFallback);
    // The top level has no usable button; a press that still arrives buys nothing.
    if (level >= kTopLevel) return;
    int price = upgradePrice(level);
    int balance = store().getIntegerForKey(StoredSettings::kCoins, 0);
    // Checked before anything is written. At level 2 the price is 150, so with 120 coins the
    // player is told that 30 are missing and the store stays as it was.
    if (balance < price) {
        // Clear of every row's meter: the slip must not hide how far each part is upgraded.
        GlobalActions::refuse(label[static_cast<int>(row)], GlobalActions::shortfall(price - balance, "coin", "coins"),
                              {meter[0], meter[1], meter[2]});
        return;
    }
    // With 200 coins at level 2 this stores level 3 and leaves 50. Both values are set before the
    // single flush, so the level and its payment are saved together.
    store().setIntegerForKey(key, level + 1);
    StoredSettings::addToBalance(StoredSettings::kCoins, -price);
    store().flush();
    GlobalActions::animateClick(dynamic_cast<engine::Node*>(sender));
    GlobalActions::playClang();
    // Has to follow the writes, since the owner rereads the balance and redraws the truck's bars
    // from the stored levels.
    if (owner) owner->updateMoneyLabels();
    // Reloads all three rows and not just the one bought, because the smaller balance may have put
    // the other two out of reach.
    loadTruck(truck, rankReached, unlocked, offerOnly);
}

void TruckUpgradeLayer::clickedEngine(engine::Ref* sender) { buy(Row::Engine, sender); }
void TruckUpgradeLayer::clickedShocks(engine::Ref* sender) { buy(Row::Shocks, sender); }
void TruckUpgradeLayer::clickedTires(engine::Ref* sender) { buy(Row::Tires, sender); }

void TruckUpgradeLayer::clickedUnlock(engine::Ref* sender) {
    int price = Truck(truck).unlockPrice;
    int balance = store().getIntegerForKey(StoredSettings::kDollars, 0);
    // The same order as in buy, but paid in dollars: a refusal returns before the unlock or the
    // balance is touched.
    if (balance < price) {
        GlobalActions::refuse(unlockLabel, GlobalActions::shortfall(price - balance, "dollar", "dollars"),
                              {meter[0], meter[1], meter[2]});
        return;
    }
    store().setBoolForKey(StoredSettings::truckUnlockedKey(truck), true);
    StoredSettings::addToBalance(StoredSettings::kDollars, -price);
    store().flush();
    // Keeps the panel's own state right for a later loadTruck from buy, even when there is no
    // owner to select the truck again.
    unlocked = true;
    GlobalActions::animateClick(dynamic_cast<engine::Node*>(sender));
    GlobalActions::playClang();
    if (owner) {
        owner->updateMoneyLabels();
        // Comes back into this panel through loadTruck with the unlock read from the store, so the
        // store must be written first. It also brings up Play and the missions, which the panel
        // cannot reach itself.
        owner->selectTruck(truck);
    }
}

void TruckUpgradeLayer::clickedShare(engine::Ref*) {
    if (owner) owner->showShare();
}
