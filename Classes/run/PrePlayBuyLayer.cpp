/*
 * Sells power-ups on top of the driving screen before a run starts. Prices are constants, while
 * balances and owned goods live in the settings store, so the layer keeps no amounts of its own. A
 * click on a buy button passes through one shared purchase routine, which changes the store first,
 * then the labels, then the dimming. Play only starts the exit timeline; when that timeline
 * reports its end, the parent screen is refreshed and the layer removes itself.
 */
#include "run/PrePlayBuyLayer.h"

#include "shell/GlobalActions.h"
#include "shell/NumberFormat.h"
#include "shell/OverlayLayerLoader.h"
#include "run/PlayLayer.h"
#include "run/PrePlayBuyLayerLoader.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

namespace {

// Opacity out of 255 for the icon of goods the player cannot pay for.
constexpr std::uint8_t kDimmed = 110;

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

// Takes a plain node because buy passes its labels that way; the cast gives null for a missing
// label or another node kind, and the number is then skipped.
void showNumber(engine::Node* label, int n) {
    if (auto* text = dynamic_cast<engine::LabelBMFont*>(label)) text->setString(std::to_string(n));
}

} // namespace

// The designer file names two custom classes, so each needs its loader in the list. A null result
// is logged here and passed on, so the caller has to check it.
PrePlayBuyLayer* PrePlayBuyLayer::createLayer(engine::Node* owner) {
    PrePlayBuyLayer* layer = ScreenLayer::createFromFile<PrePlayBuyLayer>(
        "PrePlayBuyLayer.ccbi", owner,
        {{"PrePlayBuyLayer", PrePlayBuyLayerLoader::loader()}, {"OverlayLayer", OverlayLayerLoader::loader()}});
    if (!layer) engine::log("PrePlayBuyLayer: \"PrePlayBuyLayer.ccbi\" could not be read; the run starts without the shop");
    return layer;
}

// Clears every pointer that bindMember can fill, eight labels and three icons. A new bound member
// has to be added here, in bindMember and in getMember.
PrePlayBuyLayer::~PrePlayBuyLayer() {
    for (engine::LabelBMFont** slot : {&wrenchLabel, &doublerLabel, &nitrousLabel, &wrenchPrice, &doublerPrice, &nitrousPrice,
                                        &coinsBalance, &dollarsBalance})
        engine::setRetained(*slot, static_cast<engine::LabelBMFont*>(nullptr));
    for (engine::Sprite** slot : {&wrenchCoins, &doublerCoins, &nitrousCoins})
        engine::setRetained(*slot, static_cast<engine::Sprite*>(nullptr));
}

engine::MenuHandler PrePlayBuyLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedBuyWrench", clickedBuyWrench);
    RIDGEHAUL_BIND_SELECTOR("clickedBuyDoubler", clickedBuyDoubler);
    RIDGEHAUL_BIND_SELECTOR("clickedBuyNitrous", clickedBuyNitrous);
    // Written out by hand because clickedPlay takes no sender, so the lambda drops the argument.
    // It captures this, so the handler must not be called after the layer is gone.
    if (target == static_cast<engine::Ref*>(this) && name == "clickedPlay") return [this](engine::Ref*) { clickedPlay(); };
    return {};
}

bool PrePlayBuyLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("wrenchLabel", engine::LabelBMFont, wrenchLabel);
    RIDGEHAUL_BIND_MEMBER("doublerLabel", engine::LabelBMFont, doublerLabel);
    RIDGEHAUL_BIND_MEMBER("nitrousLabel", engine::LabelBMFont, nitrousLabel);
    RIDGEHAUL_BIND_MEMBER("wrenchPrice", engine::LabelBMFont, wrenchPrice);
    RIDGEHAUL_BIND_MEMBER("doublerPrice", engine::LabelBMFont, doublerPrice);
    RIDGEHAUL_BIND_MEMBER("nitrousPrice", engine::LabelBMFont, nitrousPrice);
    RIDGEHAUL_BIND_MEMBER("wrenchCoins", engine::Sprite, wrenchCoins);
    RIDGEHAUL_BIND_MEMBER("doublerCoins", engine::Sprite, doublerCoins);
    RIDGEHAUL_BIND_MEMBER("nitrousCoins", engine::Sprite, nitrousCoins);
    RIDGEHAUL_BIND_MEMBER("coinsBalance", engine::LabelBMFont, coinsBalance);
    RIDGEHAUL_BIND_MEMBER("dollarsBalance", engine::LabelBMFont, dollarsBalance);
    return false;
}

// Null means either an unknown name or a known one whose node was never bound.
engine::Node* PrePlayBuyLayer::getMember(const std::string& name) const {
    const std::pair<const char*, engine::Node*> slots[] = {
        {"wrenchLabel", wrenchLabel}, {"doublerLabel", doublerLabel}, {"nitrousLabel", nitrousLabel},
        {"wrenchPrice", wrenchPrice}, {"doublerPrice", doublerPrice}, {"nitrousPrice", nitrousPrice},
        {"wrenchCoins", wrenchCoins}, {"doublerCoins", doublerCoins}, {"nitrousCoins", nitrousCoins},
        {"coinsBalance", coinsBalance}, {"dollarsBalance", dollarsBalance}};
    for (const auto& [slotName, node] : slots)
        if (name == slotName) return node;
    return nullptr;
}

// Reads the store afresh on each entry, so amounts changed while the layer was off screen show
// correctly.
void PrePlayBuyLayer::onEnter() {
    ScreenLayer::onEnter();
    showCounts();
    showBalances();
    updateButtons();
}

void PrePlayBuyLayer::showBalances() {
    if (coinsBalance) coinsBalance->setString(NumberFormat::numberWithCommas(store().getIntegerForKey(StoredSettings::kCoins, 0)));
    if (dollarsBalance)
        dollarsBalance->setString(NumberFormat::numberWithCommas(store().getIntegerForKey(StoredSettings::kDollars, 0)));
}

void PrePlayBuyLayer::showCounts() {
    showNumber(nitrousLabel, store().getIntegerForKey(StoredSettings::kNitrous, 0));
    showNumber(wrenchLabel, store().getIntegerForKey(StoredSettings::kWrenchs, 0));
    showNumber(doublerLabel, store().getIntegerForKey(StoredSettings::kDoubler, 0));
}

void PrePlayBuyLayer::updateButtons() {
    // For whole numbers this equals balance >= price: 50 coins pass, 49 do not. One coin test
    // serves both doubler and nitrous because both cost 50; if their prices come to differ, each
    // needs its own test.
    const bool coins = store().getIntegerForKey(StoredSettings::kCoins, 0) > kDoublerPrice - 1;
    const bool dollars = store().getIntegerForKey(StoredSettings::kDollars, 0) > kWrenchPrice - 1;
    const struct {
        engine::Node* price;
        engine::Node* icon;
        const char* button;
        bool affordable;
    } goods[] = {{wrenchPrice, wrenchCoins, "wrenchBuy", dollars},
                 {doublerPrice, doublerCoins, "doublerBuy", coins},
                 {nitrousPrice, nitrousCoins, "nitrousBuy", coins}};
    for (const auto& good : goods) {
        // The buttons are not bound members, so they are looked up by name on each call; the cast
        // yields null if the name is not found or is no menu item.
        GlobalActions::markAffordable(good.price, dynamic_cast<engine::MenuItem*>(findDescendantByName(good.button)),
                                      good.affordable);
        if (good.icon) good.icon->setOpacity(good.affordable ? 255 : kDimmed);
    }
}

void PrePlayBuyLayer::buy(engine::Ref* sender, const char* countKey, const char* balanceKey, int price,
                          engine::Node* countLabel, engine::Node* priceLabel) {
    // Compares the text of the key, not its address. The result only picks the wording of the
    // refusal.
    const bool inDollars = std::string(balanceKey) == StoredSettings::kDollars;
    const int balance = store().getIntegerForKey(balanceKey, 0);
    // With 4 dollars and a wrench at 5, 4 > 4 fails and the refusal reports a shortfall of 1; with
    // 5 dollars the purchase goes through and leaves 0.
    if (balance > price - 1) {
        // The returned new total goes straight to the count label. Both store changes are made
        // before the single flush, so the goods and the payment are written out together.
        const int count = StoredSettings::addToBalance(countKey, 1);
        StoredSettings::addToBalance(balanceKey, -price);
        store().flush();
        showNumber(countLabel, count);
        GlobalActions::animateClick(dynamic_cast<engine::Node*>(sender));
        GlobalActions::playClang();
        showBalances();
    } else {
        // The slip keeps clear of what the player counts on here: what is owned,
        // what there is to spend, and the way on.
        GlobalActions::refuse(priceLabel,
                              inDollars ? GlobalActions::shortfall(price - balance, "dollar", "dollars")
                                        : GlobalActions::shortfall(price - balance, "coin", "coins"),
                              {wrenchLabel, doublerLabel, nitrousLabel, coinsBalance, dollarsBalance,
                               findDescendantByName("playBtn")});
    }
    // Needed after a purchase because one buy can put other goods out of reach: 70 coins less a
    // doubler leave 20, which dims the nitrous too.
    updateButtons();
}

void PrePlayBuyLayer::clickedBuyWrench(engine::Ref* sender) {
    buy(sender, StoredSettings::kWrenchs, StoredSettings::kDollars, kWrenchPrice, wrenchLabel, wrenchPrice);
}

void PrePlayBuyLayer::clickedBuyDoubler(engine::Ref* sender) {
    buy(sender, StoredSettings::kDoubler, StoredSettings::kCoins, kDoublerPrice, doublerLabel, doublerPrice);
}

void PrePlayBuyLayer::clickedBuyNitrous(engine::Ref* sender) {
    buy(sender, StoredSettings::kNitrous, StoredSettings::kCoins, kNitrousPrice, nitrousLabel, nitrousPrice);
}

// The layer stays in place until timelineCompleted hears that this timeline has ended.
void PrePlayBuyLayer::clickedPlay() {
    if (animationManager) animationManager->run("PreBuyExit");
}

// Leaves without the exit timeline: the parent's leaveShop decides what follows. Under any other
// kind of parent nothing happens.
void PrePlayBuyLayer::wayBack() {
    if (auto* play = dynamic_cast<PlayLayer*>(getParent())) play->leaveShop();
}

void PrePlayBuyLayer::runEnter() {
    if (animationManager) animationManager->run("PreBuyEnter");
}

void PrePlayBuyLayer::timelineCompleted(const std::string& name) {
    if (name == "PreBuyEnter") {
        // Touches are added only once the entry timeline has finished.
        addTouches(getChildren());
    } else if (name == "PreBuyExit") {
        // Has to run before removeFromParent, while getParent still gives the driving screen. It
        // rereads the counts from the store, so goods just bought show on the driving screen's
        // buttons.
        if (auto* play = dynamic_cast<PlayLayer*>(getParent())) play->updateCheatButtons();
        // Our own timeline manager is calling: stay alive until the frame is over.
        retain();
        // Balances the retain above, so the extra reference is dropped later instead of leaking.
        autorelease();
        removeFromParent();
    }
}
