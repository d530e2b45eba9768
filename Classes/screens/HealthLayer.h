#pragma once
#include <cstdint>
#include <string>

#include "shell/ScreenLayer.h"

namespace engine {
class LabelBMFont;
}

// The repair overlay over the map: the time left on a wrecked truck's repairs
// and the instant repair for dollars.
class HealthLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return "clickedClose"; }
    static constexpr const char* kFile = "HealthLayer.ccbi";
    static constexpr int kRepairPrice = 5;

    static HealthLayer* createLayer(engine::Ref* owner = nullptr);
    ~HealthLayer() override;

    void runEnter();
    void runExit();
    void update(float dt) override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;

    void clickedBuy(engine::Ref* sender);
    void clickedClose(engine::Ref* sender);

    engine::LabelBMFont* getTimerLabel() const { return timerLabel; }
    engine::Node* getRepairLayer() const { return repairLayer; }
    engine::Node* getBuyLayer() const { return buyLayer; }

protected:
    friend class ScreenLayerLoader<HealthLayer>;
    HealthLayer() = default;
    // Health below full and, for a wreck, the deadline still ahead.
    bool repairNeeded() const;

    std::int64_t damageTime = 0;
    bool counting = false;
    bool leaving = false;  // "Exit" has started
    engine::LabelBMFont* timerLabel = nullptr;
    engine::Layer* repairLayer = nullptr;
    engine::Layer* buyLayer = nullptr;
};
