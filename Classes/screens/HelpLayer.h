#pragma once
#include <string>

#include "shell/ScreenLayer.h"

class ControlNames;

namespace engine {
class LabelTTF;
class MenuItemImage;
}

// The help overlay over the main menu: six pages stepped by their timelines.
class HelpLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return "clickedNext"; }
    bool hasWayBack() const override { return true; }
    void wayBack() override { onClickedBack(nullptr); }
    static constexpr const char* kFile = "Help.ccbi";
    static constexpr int kPageCount = 6;

    static HelpLayer* createLayer(engine::Ref* owner = nullptr);
    ~HelpLayer() override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;

    void onClickedBack(engine::Ref* sender);
    void onClickedPrev(engine::Ref* sender);
    void onClickedNext(engine::Ref* sender);

    int getStep() const { return step; }
    engine::MenuItemImage* getPrevButton() const { return prevBtn; }
    static std::string pageTimeline(int page);
    // The driving page's text for the device's controls.
    static std::string drivingText(const ControlNames& controls);
    engine::LabelTTF* getControlsText() const { return controlsText; }
    // The power-ups page's text: what each one does and how to fire it on the device.
    static std::string powerUpsText(const ControlNames& controls);
    engine::LabelTTF* getPowerUpsText() const { return powerUpsLabel; }
    engine::MenuItemImage* getNextButton() const { return nextBtn; }
    engine::MenuItemImage* getDoneButton() const { return doneBtn; }

protected:
    friend class ScreenLayerLoader<HelpLayer>;
    HelpLayer() = default;
    int step = 1;
    engine::MenuItemImage* prevBtn = nullptr;
    engine::MenuItemImage* nextBtn = nullptr;
    engine::MenuItemImage* doneBtn = nullptr;  // in Next's place on the last page
    engine::LabelTTF* controlsText = nullptr;
    engine::LabelTTF* powerUpsLabel = nullptr;
};
