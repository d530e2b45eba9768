#pragma once
#include <array>
#include <string>

#include "engine/designer/DesignerBinding.h"
#include "engine/scene/Node.h"

class PrePlayLayer;

namespace engine {
class Layer;
class LabelBMFont;
class MenuItemImage;
class Sprite;
}

// The truck panel of the pre-play screen. For the truck on the current page it
// shows one section: the rank it needs, its unlock price, the share offer (the
// offer-only truck) or its three upgrade rows; it sells upgrades for coins and
// unlocks for dollars.
class TruckUpgradeLayer : public engine::Node,
                          public engine::SelectorBinder,
                          public engine::NodeLoadedListener,
                          public engine::MemberBinder {
public:
    static constexpr int kTopLevel = 5;
    enum class Row { Engine, Shocks, Tires };

    static TruckUpgradeLayer* create();
    ~TruckUpgradeLayer() override;

    // Coins for the level after `level`: 50, 150, 250, 350.
    static int upgradePrice(int level);

    void setOwner(PrePlayLayer* owner) { this->owner = owner; }
    void loadTruck(int truck, bool rankReached, bool unlocked, bool offerOnly);

    void clickedEngine(engine::Ref* sender);
    void clickedShocks(engine::Ref* sender);
    void clickedTires(engine::Ref* sender);
    void clickedUnlock(engine::Ref* sender);
    void clickedShare(engine::Ref* sender = nullptr);

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onExit() override;

    // The four sections, in the order available, unlock, share, upgrade.
    std::array<engine::Layer*, 4> sections() const { return {availableLayer, unlockLayer, fbLayer, upgradeLayer}; }
    engine::Layer* getAvailableLayer() const { return availableLayer; }
    engine::Layer* getUnlockLayer() const { return unlockLayer; }
    engine::Layer* getFbLayer() const { return fbLayer; }
    engine::Layer* getUpgradeLayer() const { return upgradeLayer; }
    engine::LabelBMFont* getAvailableLabel() const { return availableLabel; }
    engine::LabelBMFont* getUnlockLabel() const { return unlockLabel; }
    engine::Sprite* getMeter(Row row) const { return meter[static_cast<int>(row)]; }
    engine::MenuItemImage* getMenu(Row row) const { return menu[static_cast<int>(row)]; }
    engine::LabelBMFont* getPriceLabel(Row row) const { return label[static_cast<int>(row)]; }
    engine::Sprite* getCoinIcon(Row row) const { return coins[static_cast<int>(row)]; }
    int getTruck() const { return truck; }

protected:
    TruckUpgradeLayer() = default;
    std::string levelKey(Row row) const;
    void buy(Row row, engine::Ref* sender);
    void fillRow(Row row);

    PrePlayLayer* owner = nullptr;
    int truck = 1;
    bool rankReached = false;
    bool unlocked = false;
    bool offerOnly = false;

    engine::Layer* availableLayer = nullptr;
    engine::LabelBMFont* availableLabel = nullptr;
    engine::Layer* unlockLayer = nullptr;
    engine::LabelBMFont* unlockLabel = nullptr;
    engine::Layer* fbLayer = nullptr;
    engine::Layer* upgradeLayer = nullptr;
    engine::Sprite* meter[3] = {};
    engine::MenuItemImage* menu[3] = {};
    engine::LabelBMFont* label[3] = {};
    engine::Sprite* coins[3] = {};
};
