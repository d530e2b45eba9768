#pragma once
#include <string>

#include "shell/ScreenLayer.h"

namespace engine {
class LabelBMFont;
class ProgressTimer;
class Sprite;
}

// The player badge on the map and the pre-play screen: coins, dollars, rank and
// the experience bar towards the next rank.
class UserInfoLayer : public ScreenLayer {
public:
    static constexpr const char* kBarFrame = "xpscale-sm";  // in the HUD atlas
    // Room in badge points for each balance before it runs into what follows it
    // (the dollar sign, the badge's edge); longer numbers are shrunk to fit.
    static constexpr float kCoinsRoom = 72;
    static constexpr float kBucksRoom = 44;

    ~UserInfoLayer() override;

    // Experience needed for rank n: 6 n^2.5 + 100 n - 100, truncated.
    static int levelXpPoints(int n);
    // rank + 1, but never past the largest int (a damaged save may hold it).
    static int nextRank(int rank);
    // How far `xp` has come from rank `rank` towards the next, 0..1 (not clamped).
    static float rankFraction(int rank, int xp);

    // Refreshes the two balances.
    void updateStats();

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    engine::LabelBMFont* getCoinsLabel() const { return coinsLabel; }
    engine::LabelBMFont* getBucksLabel() const { return bucksLabel; }
    engine::LabelBMFont* getRankLabel() const { return rankLabel; }
    engine::ProgressTimer* getXpBar() const { return xpBar; }

protected:
    friend class ScreenLayerLoader<UserInfoLayer>;
    UserInfoLayer() = default;
    engine::LabelBMFont* coinsLabel = nullptr;
    engine::LabelBMFont* bucksLabel = nullptr;
    engine::LabelBMFont* rankLabel = nullptr;
    engine::Sprite* xpSprite = nullptr;
    engine::ProgressTimer* xpBar = nullptr;
    float coinsScale_ = 1, bucksScale_ = 1;  // the labels' scales in the designer file
};
