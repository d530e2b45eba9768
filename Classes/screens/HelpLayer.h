/*
 * Declares the help overlay, which keeps a page number and moves it with the previous and next
 * handlers, each page having its own timeline. The layout file supplies the buttons and the
 * handler names through the two bind methods, and createLayer is the way to build it, since the
 * constructor is protected.
 */
#pragma once
#include <string>

#include "shell/ScreenLayer.h"

namespace engine {
class MenuItemImage;
}

// The help overlay over the main menu: six pages stepped by their timelines.
class HelpLayer : public ScreenLayer {
public:
    // This is a selector name, so it must stay equal to the one bound in bindMenuSelector.
    std::string firstFocus() const override { return "clickedNext"; }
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

protected:
    friend class ScreenLayerLoader<HelpLayer>;
    HelpLayer() = default;
    // Counted from 1, not 0.
    int step = 1;
    engine::MenuItemImage* prevBtn = nullptr;
    engine::MenuItemImage* nextBtn = nullptr;
};
