#pragma once
#include <string>

#include "shell/ScreenLayer.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"

// The shop that greets every run: buy wrenches for dollars, doublers and
// nitrous for coins, then Play. A child of the driving screen, which refreshes
// its power-up buttons when the shop closes.
class PrePlayBuyLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return "clickedPlay"; }
    // Back from the shop is back to the pre-play screen, the run not begun.
    bool hasWayBack() const override { return true; }
    void wayBack() override;
    static constexpr int kWrenchPrice = 5;    // dollars
    static constexpr int kDoublerPrice = 50;  // coins
    static constexpr int kNitrousPrice = 50;  // coins

    // Built from "PrePlayBuyLayer.ccbi"; null when the file is bad.
    static PrePlayBuyLayer* createLayer(engine::Node* owner);
    ~PrePlayBuyLayer() override;

    void clickedBuyWrench(engine::Ref* sender);
    void clickedBuyDoubler(engine::Ref* sender);
    void clickedBuyNitrous(engine::Ref* sender);
    void clickedPlay();
    // Dims the goods the player cannot afford.
    void updateButtons();
    // Runs "PreBuyEnter"; the exit is left to Play.
    void runEnter();
    void runExit() {}

    void onEnter() override;
    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;

    engine::Node* getMember(const std::string& name) const;

protected:
    friend class ScreenLayerLoader<PrePlayBuyLayer>;
    PrePlayBuyLayer() = default;

private:
    // One purchase: the count key gains one and the balance pays the price, or
    // nothing happens when the balance does not cover it.
    void buy(engine::Ref* sender, const char* countKey, const char* balanceKey, int price, engine::Node* countLabel,
             engine::Node* priceLabel);
    void showCounts();
    // The player's coins and dollars, so a price can be read against them.
    void showBalances();

    engine::LabelBMFont* wrenchLabel = nullptr;
    engine::LabelBMFont* doublerLabel = nullptr;
    engine::LabelBMFont* nitrousLabel = nullptr;
    engine::LabelBMFont* wrenchPrice = nullptr;
    engine::LabelBMFont* doublerPrice = nullptr;
    engine::LabelBMFont* nitrousPrice = nullptr;
    engine::Sprite* wrenchCoins = nullptr;
    engine::Sprite* doublerCoins = nullptr;
    engine::Sprite* nitrousCoins = nullptr;
    engine::LabelBMFont* coinsBalance = nullptr;
    engine::LabelBMFont* dollarsBalance = nullptr;
};
