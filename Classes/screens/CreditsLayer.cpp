/*
 * Builds the credits overlay from its designer file, scrolls the text to its start and runs the
 * layer between two timelines. When "Enter" ends, the children start to take touches. The close
 * button merely starts "Exit", and the end of that timeline takes the layer out of its parent.
 */
#include "screens/CreditsLayer.h"

#include "screens/CreditsLayerLoader.h"
#include "shell/OverlayLayerLoader.h"
#include "shell/TextCompare.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/ScrollView.h"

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
    engine::Analytics::shared().logEvent("Page_Credits");
    engine::Analytics::shared().logPageView();
}

void CreditsLayer::onClickedBack(engine::Ref*) {
    if (animationManager) animationManager->run("Exit");
}

void CreditsLayer::timelineCompleted(const std::string& name) {
    if (TextCompare::equalsIgnoringCase(name, "Exit")) {
        // The extra reference keeps the layer alive through removeFromParent, which may drop the
        // last one while this method is still running; autorelease gives it back later.
        retain();
        removeFromParent();
        autorelease();
    } else if (TextCompare::equalsIgnoringCase(name, "Enter")) {
        addTouches(getChildren());
    }
}
