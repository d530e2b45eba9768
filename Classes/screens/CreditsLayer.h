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

protected:
    friend class ScreenLayerLoader<CreditsLayer>;
    CreditsLayer() = default;
    engine::ScrollView* scrollView = nullptr;
};
