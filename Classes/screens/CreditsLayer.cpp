/*
 * Shows the credits from a designer file in a scroll view and draws a scroll bar beside it. Once
 * the file is loaded, the text is put at its start and the bar is added. From onEnter() on, one
 * scheduled callback scrolls while an arrow is held and another refits the bar to the view's
 * offset, so whatever moves the text need not tell the bar. Closing plays the Exit timeline, and
 * its end removes the layer.
 */
#include "screens/CreditsLayer.h"

#include "screens/CreditsLayerLoader.h"
#include "shell/OverlayLayerLoader.h"
#include "shell/TextCompare.h"
#include "engine/analytics/Analytics.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <utility>

CreditsLayer* CreditsLayer::createLayer(engine::Ref* owner) {
    return createFromFile<CreditsLayer>(
        kFile, owner, {{"CreditsLayer", CreditsLayerLoader::loader()}, {"OverlayLayer", OverlayLayerLoader::loader()}});
}

CreditsLayer::~CreditsLayer() { engine::setRetained(scrollView, static_cast<engine::ScrollView*>(nullptr)); }

engine::MenuHandler CreditsLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedCloseCredits", onClickedBack);
    return {};
}

bool CreditsLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("scrollView", engine::ScrollView, scrollView);
    return false;
}

void CreditsLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // Start at the top of the text.
    if (scrollView && scrollView->getContainer())
        scrollView->setContentOffset(engine::Vec2(0, -scrollView->getContainer()->getContentSize().height), false);
    // Comes after the offset is set, because it ends by fitting the thumb to where the text
    // stands.
    addScrollSigns();
    engine::Analytics::shared().logEvent("Page_Credits");
    engine::Analytics::shared().logPageView();
}

namespace {
constexpr float kBarWidth = 7;
constexpr float kBarGap = 6;
constexpr float kMinThumb = 18;
constexpr const char* kSignsKey = "creditsSigns";
constexpr const char* kKeysKey = "creditsKeys";
} // namespace

void CreditsLayer::addScrollSigns() {
    // The track hangs on the view's parent, so it does not scroll with the text. The scrollBar
    // test keeps a second call from adding another bar.
    if (!scrollView || !scrollView->getParent() || scrollBar) return;
    const engine::Size view = scrollView->getContentSize();
    const engine::Vec2 at = scrollView->getPosition();
    auto* track = engine::LayerColor::create(engine::Color4B{222, 204, 176, 255}, kBarWidth, view.height);
    track->setPosition(engine::Vec2(at.x + view.width + kBarGap, at.y));
    auto* thumb = engine::LayerColor::create(engine::Color4B{150, 62, 8, 255}, kBarWidth, view.height);
    // As a child of the track, the thumb is hidden with it and is placed from the track's bottom
    // edge.
    track->addChild(thumb);
    scrollView->getParent()->addChild(track, scrollView->getLocalZOrder() + 1);
    scrollBar = track;
    scrollThumb = thumb;
    showScrollSigns();
}

float CreditsLayer::scrolled() const {
    if (!scrollView || !scrollView->getContainer()) return 1;
    const float min = scrollView->getMinContainerOffset().y;  // the top of the text
    if (min >= 0) return 1;                                     // all of it fits
    const float y = scrollView->getContentOffset().y;
    // With min at -300, an offset of -300 gives 0, -150 gives 0.5 and 0 gives 1. The clamp holds
    // the result in range when the text is pulled past either end.
    return std::clamp((y - min) / -min, 0.0f, 1.0f);
}

void CreditsLayer::showScrollSigns() {
    if (!scrollView || !scrollView->getContainer() || !scrollBar) return;
    const float view = scrollView->getContentSize().height;
    const float content = scrollView->getContainer()->getContentSize().height * scrollView->getContainer()->getScaleY();
    // Text that exceeds the view by half a point or less counts as fitting.
    const bool more = content > view + 0.5f;
    scrollBar->setVisible(more);
    // The thumb is to the view as the view is to the text: a view of 200 over a text of 500 gives
    // 80. A text of 4000 would give 10, which is raised to kMinThumb.
    const float thumb = more ? std::max(kMinThumb, view * view / content) : view;
    scrollThumb->setContentSize(engine::Size(kBarWidth, thumb));
    // y grows upwards, so the thumb sits at view - thumb at the start of the text and at 0 at its
    // end.
    scrollThumb->setPosition(engine::Vec2(0, (view - thumb) * (1 - scrolled())));
}

void CreditsLayer::onEnter() {
    ScreenLayer::onEnter();
    auto& keys = engine::Director::shared().getKeyDispatcher();
    for (const auto& [name, direction] : {std::pair{engine::KeyDispatcher::kDown, 1}, {engine::KeyDispatcher::kUp, -1}}) {
        // Copied because a lambda cannot capture a structured binding before C++20.
        const int way = direction;
        keys.addHandler(this, name, [this, way](bool pressed) {
            if (pressed) keyDirection = way;
            else if (keyDirection == way) keyDirection = 0;
        });
    }
    schedule(
        [this](float dt) {
            // Scaling by dt keeps the speed independent of the frame rate: at 60 frames a second a
            // step is 3 points.
            if (keyDirection != 0 && scrollView) scrollView->scrollBy(static_cast<float>(keyDirection) * kKeyScrollSpeed * dt);
        },
        kKeysKey);
    // Dragged, wheeled or keyed: the bar and the hint follow.
    schedule([this](float) { showScrollSigns(); }, kSignsKey);
}

void CreditsLayer::onClickedBack(engine::Ref*) {
    if (animationManager) animationManager->run("Exit");
}

void CreditsLayer::timelineCompleted(const std::string& name) {
    if (TextCompare::equalsIgnoringCase(name, "Exit")) {
        // The parent may hold the last reference, so this one keeps the layer alive until the
        // method has returned.
        retain();
        removeFromParent();
        autorelease();
    } else if (TextCompare::equalsIgnoringCase(name, "Enter")) {
        addTouches(getChildren());
    }
}
