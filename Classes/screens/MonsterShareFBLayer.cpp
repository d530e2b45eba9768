#include "screens/MonsterShareFBLayer.h"

#include "bridges/FacebookX.h"
#include "bridges/HostChannel.h"
#include "screens/MonsterShareFBLayerLoader.h"
#include "shell/OverlayLayerLoader.h"
#include "screens/PrePlayLayer.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/LabelTTF.h"

namespace {
constexpr const char* kDotsKey = "sharingDots";
constexpr float kDotsInterval = 0.3f;
// The working line breathes (its strength goes down and up) rather than
// growing dots, so it never reads as a cut-off "Sharing..".
constexpr std::uint8_t kBreath[] = {255, 200, 150, 200};
// The waiting line is news, not an error: the panel's ink.
constexpr engine::Color3B kWorkingColor{64, 40, 22};
} // namespace

MonsterShareFBLayer* MonsterShareFBLayer::createLayer(engine::Ref* owner) {
    return createFromFile<MonsterShareFBLayer>(
        kFile, owner,
        {{"MonsterShareFBLayer", MonsterShareFBLayerLoader::loader()}, {"OverlayLayer", OverlayLayerLoader::loader()}});
}

MonsterShareFBLayer::~MonsterShareFBLayer() { engine::setRetained(messageLabel, static_cast<engine::LabelTTF*>(nullptr)); }

engine::MenuHandler MonsterShareFBLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedClose", clickedClose);
    RIDGEHAUL_BIND_SELECTOR("clickedShare", clickedShareFB);
    return {};
}

bool MonsterShareFBLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("messageLabel", engine::LabelTTF, messageLabel);
    return false;
}

void MonsterShareFBLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::Analytics::shared().logEvent("Page_MonsterShareFB");
    engine::Analytics::shared().logPageView();
    if (messageLabel) {
        // The label's designed colour is saved before the waiting line recolours it;
        // showShareMessage puts it back.
        errorColor = messageLabel->getColor();
        messageLabel->setVisible(false);
    }
}

void MonsterShareFBLayer::onEnter() {
    FacebookX::sharedInstance()->setMonsterShareLayer(this);
    // Without a social network behind the share, the offer says what happens instead.
    if (!HostChannel::current().offers(HostService::SocialNetwork))
        if (auto* hint = dynamic_cast<engine::LabelTTF*>(findDescendantByName("shareHint"))) hint->setString(kLocalShareHint);
    ScreenLayer::onEnter();
}

void MonsterShareFBLayer::onExit() {
    // Forgets this overlay with it; the next offer starts from a fresh instance.
    FacebookX::destroyInstance();
    ScreenLayer::onExit();
}

void MonsterShareFBLayer::clickedShareFB(engine::Ref*) {
    if (!FacebookX::sharedInstance()->openShare()) return;
    // The host's dialog may take a while: say so until its answer comes.
    sharing = true;
    dots = 0;
    if (messageLabel) {
        messageLabel->setColor(kWorkingColor);
        messageLabel->setString(HostChannel::current().offers(HostService::SocialNetwork) ? kSharingText
                                                                                          : kUnlockingText);
        messageLabel->setOpacity(255);
        messageLabel->setVisible(true);
    }
    unschedule(kDotsKey);
    schedule(
        [this](float) {
            dots = (dots + 1) % 4;
            if (messageLabel) messageLabel->setOpacity(kBreath[dots]);
        },
        kDotsKey, kDotsInterval);
}

void MonsterShareFBLayer::stopSharing() {
    sharing = false;
    unschedule(kDotsKey);
    if (messageLabel) messageLabel->setOpacity(255);
}

// The waiting line stops before the exit timeline starts, so the text no longer changes while the
// overlay leaves.
void MonsterShareFBLayer::clickedClose(engine::Ref*) {
    stopSharing();
    if (animationManager) animationManager->run("ShareExit");
}

// Reveals the label with whatever text and colour it has; showShareMessage sets both beforehand.
void MonsterShareFBLayer::showErrorMessage() {
    if (messageLabel) messageLabel->setVisible(true);
}

// The timer has to stop first, or its next tick would overwrite the message with the waiting text.
void MonsterShareFBLayer::showShareMessage(const std::string& message) {
    stopSharing();
    if (messageLabel) {
        messageLabel->setColor(errorColor);
        messageLabel->setString(message);
    }
    showErrorMessage();
}

void MonsterShareFBLayer::runEnter() {
    if (animationManager) animationManager->run("ShareEnter");
}

// Touches are added only once the overlay has fully come in, so its buttons aren't hooked up
// during the entrance.
void MonsterShareFBLayer::timelineCompleted(const std::string& name) {
    if (name == "ShareEnter") {
        addTouches(getChildren());
    } else if (name == "ShareExit") {
        // Has to happen before removeFromParent, after which getParent no longer finds the
        // pre-play screen. Under a different parent the reload is skipped.
        if (auto* prePlay = dynamic_cast<PrePlayLayer*>(getParent())) prePlay->reloadScrollPage();
        // Kept alive to the end of the frame: the timeline that called us belongs to this overlay.
        retain();
        removeFromParent();
        autorelease();
    }
}
