#pragma once
#include <string>

#include "shell/ScreenLayer.h"

namespace engine {
class ScrollView;
}

// The credits overlay: a scroll view over the credits text, opened from the settings.
class CreditsLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return "clickedCloseCredits"; }
    bool hasWayBack() const override { return true; }
    void wayBack() override { onClickedBack(nullptr); }
    static constexpr const char* kFile = "Credits.ccbi";

    static CreditsLayer* createLayer(engine::Ref* owner = nullptr);
    ~CreditsLayer() override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;

    void onClickedBack(engine::Ref* sender);
    engine::ScrollView* getScrollView() const { return scrollView; }

    // The arrows (and the pad's D-pad) scroll the text while held; the focus
    // stays on Close.
    void onEnter() override;
    // Where the text stands: 0 at the top, 1 at the end.
    float scrolled() const;
    // The bar beside the text: its thumb's size and place say how much more
    // there is and where the reader is (a text that fits shows none).
    engine::Node* getScrollBar() const { return scrollBar; }
    static constexpr float kKeyScrollSpeed = 180.0f;  // points a second

protected:
    void addScrollSigns();
    void showScrollSigns();

    friend class ScreenLayerLoader<CreditsLayer>;
    CreditsLayer() = default;
    engine::ScrollView* scrollView = nullptr;
    engine::Node* scrollBar = nullptr;   // child of the view's parent
    engine::Node* scrollThumb = nullptr;
    int keyDirection = 0;  // +1 down the text, -1 up, while an arrow is held
};
