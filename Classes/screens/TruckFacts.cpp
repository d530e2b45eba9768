/*
 * Draws a card with a truck's kind and three bars. The figures come from a temporary GameState
 * filled with the truck's properties, and each is divided by the best fully upgraded figure among
 * all ten trucks. build creates the labels and empty bars once, and show then only changes the
 * text and the widths, so build has to run first.
 */
#include "screens/TruckFacts.h"

#include <algorithm>

#include "shell/GameState.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/LabelTTF.h"

namespace {

constexpr int kTrucks = 10;
constexpr float kRow = 12;
constexpr float kLabelWidth = 44;
constexpr float kPad = 5;
constexpr float kBarHeight = 7;

struct Figures {
    float now[TruckFacts::kStats];
    float full[TruckFacts::kStats];
};

// The truck's figures: now from its stored levels, fully upgraded from the top of its table.
Figures figures(int truck) {
    // A throwaway session, so working out the figures of a truck leaves the player's own session
    // untouched.
    GameState state;
    state.setTruck("truck" + std::to_string(truck));
    state.resetTruckProperties(truck);
    return {{state.motorSpeed, state.maxMotorTorque, state.wheelFriction},
            {state.engineMax, state.torqueMax, state.frictionMax}};
}

// The scale of each bar: the best fully upgraded figure of all the trucks.
float scaleOf(TruckFacts::Stat stat) {
    float best = 0;
    for (int truck = 1; truck <= kTrucks; ++truck) best = std::max(best, figures(truck).full[static_cast<int>(stat)]);
    // Guards the divisions in now and full against a table whose best figure is 0.
    return best > 0 ? best : 1;
}

} // namespace

TruckFacts* TruckFacts::create() {
    auto* facts = new TruckFacts();
    facts->build();
    facts->autorelease();
    return facts;
}

std::string TruckFacts::kindOf(int truck) {
    static const char* const kinds[kTrucks] = {"Pickup", "Flatbed",       "Tow truck", "Farm truck", "Heavy hauler",
                                               "Van",    "Monster truck", "Jeep",      "Dump truck", "Big rig"};
    // Numbers outside 1 to 10 get an empty name, which show puts on the label as it is.
    return truck >= 1 && truck <= kTrucks ? kinds[truck - 1] : "";
}

float TruckFacts::now(int truck, Stat stat) {
    // With a best figure of 80, a truck now at 40 gives 0.5, a bar 48 wide out of 96.
    return std::clamp(figures(truck).now[static_cast<int>(stat)] / scaleOf(stat), 0.0f, 1.0f);
}

float TruckFacts::full(int truck, Stat stat) {
    return std::clamp(figures(truck).full[static_cast<int>(stat)] / scaleOf(stat), 0.0f, 1.0f);
}

void TruckFacts::build() {
    const float width = kLabelWidth + kBarWidth + 2 * kPad;
    const float height = 16 + kStats * kRow + kPad;
    setContentSize(engine::Size(width, height));
    // A dark card, so the words read on every location's sky.
    addChild(engine::LayerColor::create(engine::Color4B{40, 26, 14, 200}, width, height));
    name_ = engine::LabelTTF::create("", engine::LabelTTF::kDefaultFont, 12);
    name_->setColor(engine::Color3B{255, 255, 255});
    name_->setAnchorPoint(engine::Vec2(0, 0.5f));
    name_->setPosition(engine::Vec2(kPad, height - 9));
    addChild(name_);
    const char* words[kStats] = {"Engine", "Power", "Grip"};
    for (int i = 0; i < kStats; ++i) {
        // Rows count down from below the 16 high title strip, with the bar centred in its row. The
        // card is 57 high, so the bars start at 31.5, 19.5 and 7.5.
        const float y = height - 16 - (static_cast<float>(i) + 1) * kRow + (kRow - kBarHeight) / 2;
        if (engine::LabelTTF* label = engine::LabelTTF::create(words[i], engine::LabelTTF::kDefaultFont, 9)) {
            label->setColor(engine::Color3B{240, 226, 200});
            label->setAnchorPoint(engine::Vec2(0, 0.5f));
            label->setPosition(engine::Vec2(kPad, y + kBarHeight / 2));
            addChild(label);
        }
        auto* track = engine::LayerColor::create(engine::Color4B{90, 70, 52, 255}, kBarWidth, kBarHeight);
        track->setPosition(engine::Vec2(kPad + kLabelWidth, y));
        addChild(track);
        fullBars_[i] = engine::LayerColor::create(engine::Color4B{246, 196, 120, 255}, 0, kBarHeight);
        nowBars_[i] = engine::LayerColor::create(engine::Color4B{92, 196, 70, 255}, 0, kBarHeight);
        track->addChild(fullBars_[i]);
        // Added after the full bar so that it lies over it; the lighter colour then shows only the
        // part still to be gained.
        track->addChild(nowBars_[i]);
    }
}

void TruckFacts::show(int truck) {
    truck_ = truck;
    name_->setString(kindOf(truck));
    for (Stat stat : {Stat::Engine, Stat::Power, Stat::Grip}) {
        const int i = static_cast<int>(stat);
        // Stored levels are read again on each call, so calling show with the same truck brings
        // the bars up to date after an upgrade.
        fullBars_[i]->setContentSize(engine::Size(kBarWidth * full(truck, stat), kBarHeight));
        nowBars_[i]->setContentSize(engine::Size(kBarWidth * now(truck, stat), kBarHeight));
    }
}
