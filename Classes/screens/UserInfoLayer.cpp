/*
 * Fills the badge with the stored coins, dollars, rank and experience, and turns experience into a
 * bar between two rank thresholds. bindMember takes the nodes from the designer file; onNodeLoaded
 * then records the label scales, writes the rank, builds the bar and ends in updateStats. Later
 * calls to updateStats refresh the two balances only, so the rank and the bar keep what was read
 * at load.
 */
#include "screens/UserInfoLayer.h"

#include <cmath>
#include <limits>

#include "shell/LabelFit.h"
#include "shell/NumberFormat.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"

UserInfoLayer::~UserInfoLayer() {
    engine::log("destroy userinfo layer");
    engine::setRetained(coinsLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(bucksLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(rankLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(xpSprite, static_cast<engine::Sprite*>(nullptr));
    engine::setRetained(xpBar, static_cast<engine::ProgressTimer*>(nullptr));
}

int UserInfoLayer::levelXpPoints(int n) {
    // Rank 1 needs 6 points, rank 2 needs 133 (133.94 truncated) and rank 3 needs 293.
    double points = 6.0 * std::pow(static_cast<double>(n), 2.5) + 100.0 * n - 100.0;
    // Far ranks need more than an int holds; they stop at the largest one, which
    // experience (saturating there too) can reach but never pass, so every rank
    // loop ends.
    constexpr double kMost = std::numeric_limits<int>::max();
    constexpr double kLeast = std::numeric_limits<int>::min();
    // The negated less-than also catches NaN, which pow gives for a negative rank, before it can
    // reach the int cast.
    if (!(points < kMost)) return std::numeric_limits<int>::max();
    if (points <= kLeast) return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(points));
}

int UserInfoLayer::nextRank(int rank) { return rank < std::numeric_limits<int>::max() ? rank + 1 : rank; }

float UserInfoLayer::rankFraction(int rank, int xp) {
    float hi = static_cast<float>(levelXpPoints(nextRank(rank)));
    float lo = static_cast<float>(levelXpPoints(rank));
    // Two thresholds that have both saturated are equal, and the division below would be by zero.
    if (hi == lo) return 0;
    // At rank 2 with 213 experience: 1 - (293 - 213) / (293 - 133) = 0.5.
    return 1.0f - (hi - static_cast<float>(xp)) / (hi - lo);
}

engine::MenuHandler UserInfoLayer::bindMenuSelector(engine::Ref*, const std::string&) { return {}; }

bool UserInfoLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("coinsLabel", engine::LabelBMFont, coinsLabel);
    RIDGEHAUL_BIND_MEMBER("bucksLabel", engine::LabelBMFont, bucksLabel);
    RIDGEHAUL_BIND_MEMBER("rankLabel", engine::LabelBMFont, rankLabel);
    RIDGEHAUL_BIND_MEMBER("xpSprite", engine::Sprite, xpSprite);
    return false;
}

void UserInfoLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // The scales have to be read before updateStats runs, because its fitting can shrink the
    // labels.
    if (coinsLabel) coinsScale_ = coinsLabel->getScale();
    if (bucksLabel) bucksScale_ = bucksLabel->getScale();
    auto& store = engine::SettingsStore::shared();
    int rank = store.getIntegerForKey(StoredSettings::kXpLevel, StoredSettings::kXpLevelFallback);
    if (rankLabel) rankLabel->setString(std::to_string(rank));
    int xp = store.getIntegerForKey(StoredSettings::kXp, 0);
    float fraction = rankFraction(rank, xp);

    if (xpSprite && xpSprite->getParent()) {
        engine::Sprite* image = engine::Sprite::createWithSpriteFrameName(kBarFrame);
        engine::ProgressTimer* bar = engine::ProgressTimer::create(image);
        if (bar) {
            bar->setType(engine::ProgressTimer::Type::Bar);
            // With the midpoint at the left and change along x only, the bar grows rightwards.
            bar->setMidpoint(engine::Vec2(0, 0));
            bar->setBarChangeRate(engine::Vec2(1, 0));
            bar->setAnchorPoint(xpSprite->getAnchorPoint());
            bar->setPosition(xpSprite->getPosition());
            bar->setName("xpBar");
            xpSprite->getParent()->addChild(bar, xpSprite->getLocalZOrder() + 1);
            bar->setPercentage(fraction * 100.0f);  // the bar keeps it within 0..100
            engine::setRetained(xpBar, bar);
        }
    }
    updateStats();
}

void UserInfoLayer::updateStats() {
    auto& store = engine::SettingsStore::shared();
    if (coinsLabel) coinsLabel->setString(numberWithCommas(store.getIntegerForKey(StoredSettings::kCoins, 0)));
    if (bucksLabel) bucksLabel->setString(numberWithCommas(store.getIntegerForKey(StoredSettings::kDollars, 0)));
    // Fitting follows the new text, whose width it depends on, and starts from the designer scale,
    // so a label shrunk for a long number can grow back.
    LabelFit::fitWidth(coinsLabel, coinsScale_, kCoinsRoom);
    LabelFit::fitWidth(bucksLabel, bucksScale_, kBucksRoom);
}
