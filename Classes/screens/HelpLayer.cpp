/*
 * Steps through the help pages by running one timeline for each page, with step holding the
 * current page number. Loading resets the step and fills the two text pages from the device's
 * control names. The buttons then move the step and run the matching timeline, and closing runs
 * "Exit". The overlay leaves its parent only when the completion of "Exit" is reported back.
 */
#include "screens/HelpLayer.h"

#include "screens/HelpLayerLoader.h"
#include "shell/ControlNames.h"
#include "shell/OverlayLayerLoader.h"
#include "shell/TextCompare.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"

HelpLayer* HelpLayer::createLayer(engine::Ref* owner) {
    return createFromFile<HelpLayer>(kFile, owner,
                                     {{"HelpLayer", HelpLayerLoader::loader()}, {"OverlayLayer", OverlayLayerLoader::loader()}});
}

HelpLayer::~HelpLayer() {
    // The bound members hold references; setting each to null through setRetained gives its
    // reference back.
    engine::setRetained(prevBtn, static_cast<engine::MenuItemImage*>(nullptr));
    engine::setRetained(nextBtn, static_cast<engine::MenuItemImage*>(nullptr));
    engine::setRetained(doneBtn, static_cast<engine::MenuItemImage*>(nullptr));
    engine::setRetained(controlsText, static_cast<engine::LabelTTF*>(nullptr));
    engine::setRetained(powerUpsLabel, static_cast<engine::LabelTTF*>(nullptr));
}

std::string HelpLayer::drivingText(const ControlNames& controls) {
    // The tilt and pause names open sentences here, so they have to read well with a capital, and
    // the pause name takes a singular verb.
    return "Hold " + controls.forward + " to drive forward and " + controls.reverse + " to back up. " + controls.tilt +
           " to tip the truck forward or back. " + controls.pause +
           " pauses the run. Land softly: a hard hit on the ground costs health, and a truck whose health "
           "reaches zero is wrecked and ends the run.";
}

std::string HelpLayer::powerUpsText(const ControlNames& controls) {
    // Prices and effects are plain words in this text, not read from the game's constants, so a
    // change to them has to be repeated here.
    return "Buy power-ups before a run: nitrous (50 coins) shoots the truck forward for two seconds, the doubler "
           "(50 coins) doubles the coins of the next checkpoint, and the wrench (5 dollars) repairs the truck fully "
           "in the middle of a run. In a run, " +
           controls.press + " " + controls.nitrous + " to fire nitrous, " + controls.doubler + " for the doubler and " +
           controls.wrench + " for the wrench.";
}

// Page 3 gives "Step 3"; the timelines in the designer file must carry exactly these names.
std::string HelpLayer::pageTimeline(int page) { return "Step " + std::to_string(page); }

engine::MenuHandler HelpLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedClose", onClickedBack);
    RIDGEHAUL_BIND_SELECTOR("clickedPrev", onClickedPrev);
    RIDGEHAUL_BIND_SELECTOR("clickedNext", onClickedNext);
    return {};
}

bool HelpLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("prevBtn", engine::MenuItemImage, prevBtn);
    RIDGEHAUL_BIND_MEMBER("nextBtn", engine::MenuItemImage, nextBtn);
    RIDGEHAUL_BIND_MEMBER("doneBtn", engine::MenuItemImage, doneBtn);
    RIDGEHAUL_BIND_MEMBER("controlsText", engine::LabelTTF, controlsText);
    // The file's name for this label differs from the member's, because powerUpsText is already
    // the function that builds the text.
    RIDGEHAUL_BIND_MEMBER("powerUpsText", engine::LabelTTF, powerUpsLabel);
    return false;
}

void HelpLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    step = 1;
    // Page 1 has nothing before it, so Prev stays hidden until the first Next.
    if (prevBtn) prevBtn->setVisible(false);
    // The controls named as the player's device has them: pedals, keys or a controller.
    const ControlNames& controls = ControlNames::current();
    if (controlsText) controlsText->setString(drivingText(controls));
    if (powerUpsLabel) powerUpsLabel->setString(powerUpsText(controls));
    engine::Analytics::shared().logEvent("Page_Help");
    engine::Analytics::shared().logPageView();
}

void HelpLayer::onClickedNext(engine::Ref*) {
    // From page 5 the step becomes 6 and "Step 6" runs; from page 6 it becomes 7, which is past
    // kPageCount, and "Exit" runs instead.
    ++step;
    if (prevBtn) prevBtn->setVisible(true);
    if (!animationManager) return;
    // Next on the last page closes the help.
    if (step <= kPageCount) animationManager->run(pageTimeline(step));
    else animationManager->run("Exit");
}

void HelpLayer::onClickedPrev(engine::Ref*) {
    // The step never falls below 1: from page 2 it becomes 1 and Prev hides itself.
    step = std::max(1, step - 1);
    if (prevBtn) prevBtn->setVisible(step > 1);
    if (animationManager) animationManager->run(pageTimeline(step));
}

void HelpLayer::onClickedBack(engine::Ref*) {
    if (animationManager) animationManager->run("Exit");
}

void HelpLayer::timelineCompleted(const std::string& name) {
    if (TextCompare::equalsIgnoringCase(name, "Exit")) {
        // Kept alive to the end of the frame: the timeline that called us belongs to this overlay.
        retain();
        removeFromParent();
        autorelease();
    } else if (TextCompare::equalsIgnoringCase(name, "Enter")) {
        // Touches are added only once the opening animation has finished.
        addTouches(getChildren());
    }
}
