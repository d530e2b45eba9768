#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class LabelTTF;
class LayerColor;
}

// What the showroom says of the truck on the current page, so a player can
// compare before paying: its kind (pickup, flatbed, tow truck, ...) and three
// bars from its table, engine (top speed), power (torque) and grip (tyre
// friction), each showing the truck as it stands now (its upgrade levels) and,
// lighter, what it has fully upgraded. Every bar is on the scale of the best
// truck's fully upgraded figure, so two trucks' bars compare.
class TruckFacts : public engine::Node {
public:
    static TruckFacts* create();

    enum class Stat { Engine, Power, Grip };
    static constexpr int kStats = 3;
    static constexpr float kBarWidth = 96;

    void show(int truck);
    int getTruck() const { return truck_; }

    // The truck's kind as the showroom names it ("Pickup" for truck 1).
    static std::string kindOf(int truck);
    // Fractions of the scale (0-1): now, at the stored levels; and fully upgraded.
    static float now(int truck, Stat stat);
    static float full(int truck, Stat stat);

    engine::LabelTTF* getNameLabel() const { return name_; }
    // The bar fills of a stat, now and fully upgraded (their widths are the figures).
    engine::LayerColor* getNowBar(Stat stat) const { return nowBars_[static_cast<int>(stat)]; }
    engine::LayerColor* getFullBar(Stat stat) const { return fullBars_[static_cast<int>(stat)]; }

private:
    TruckFacts() = default;
    void build();

    int truck_ = 0;
    engine::LabelTTF* name_ = nullptr;
    engine::LayerColor* nowBars_[kStats] = {};
    engine::LayerColor* fullBars_[kStats] = {};
};
