/*
 * Takes an e-mail address from the player, passes it to the newsletter service and acts on the
 * answer. The page registers as the service's listener as soon as its layout is read, and gives
 * the slot back on leaving the stage or on destruction. Success stores the subscription and starts
 * "ExitToPrePlay"; an error only changes the error line, so the player can try again. Screens
 * change in timelineCompleted, after the leaving timeline has ended, and origin decides where a
 * plain "Exit" leads.
 */
#include "screens/NewsletterLayer.h"

#include "shell/FieldFocus.h"

#include "shell/GameState.h"
#include "screens/MainLayer.h"
#include "screens/MapLayer.h"
#include "bridges/Newsletter.h"
#include "screens/NewsletterLayerLoader.h"
#include "screens/PrePlayLayer.h"
#include "app/ScreenHandOver.h"
#include "shell/StoredSettings.h"
#include "shell/TextCompare.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Scale9Sprite.h"

namespace {
constexpr const char* kEditFont = "fonts/arial.ttf";
constexpr float kEditFontSize = 18;
constexpr const char* kEmailHint = "Your e-mail address";
// The hint's grey keeps 4.5:1 against the field's white.
constexpr engine::Color3B kHintColor{100, 100, 100};
// The middle 20 by 20 of the picture, 10 in from its corner, is the part that stretches to the
// box's size; the border keeps its thickness.
const engine::Rect kEditCapInsets(10, 10, 20, 20);
} // namespace

NewsletterLayer* NewsletterLayer::createLayer(engine::Ref* owner) {
    return createFromFile<NewsletterLayer>(kFile, owner, {{"NewsletterLayer", NewsletterLayerLoader::loader()}});
}

NewsletterLayer::~NewsletterLayer() {
    // A page that never reached the stage still registered itself when it was read.
    forgetRegistration();
    engine::setRetained(emailNode, static_cast<engine::Node*>(nullptr));
    engine::setRetained(emailBox, static_cast<engine::EditBox*>(nullptr));
    engine::setRetained(errorLabel, static_cast<engine::LabelTTF*>(nullptr));
}

engine::MenuHandler NewsletterLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedEmail", clickedEmail);
    RIDGEHAUL_BIND_SELECTOR("clickedClose", clickedClose);
    return {};
}

// The layout supplies only a holder for the field; the edit box itself is made in onEnter. Either
// member stays null if the layout lacks it, hence the null checks elsewhere.
bool NewsletterLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("emailNode", engine::Node, emailNode);
    RIDGEHAUL_BIND_MEMBER("errorLabel", engine::LabelTTF, errorLabel);
    return false;
}

void NewsletterLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) { Newsletter::sharedInstance()->setListener(this); }

void NewsletterLayer::onEnter() {
    // Built once: a second entry finds emailBox set and keeps the box with its typed text.
    if (!emailBox && emailNode) {
        engine::EditBox* box = engine::EditBox::create(engine::Size(200, 50),
                                                       engine::Scale9Sprite::create("textareaback.png", kEditCapInsets));
        // Half of 200 by 50, with the anchor in the middle: 100 - 0.5 * 200 = 0 and 25 - 0.5 * 50
        // = 0, so the box's lower left corner lies on the origin of emailNode. Change the size and
        // this position together.
        box->setPosition(engine::Vec2(100, 25));
        box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        box->setFont(kEditFont, kEditFontSize);
        box->setPlaceholderFont(kEditFont, kEditFontSize);
        box->setPlaceholderFontColor(kHintColor);
        box->setPlaceHolder(kEmailHint);
        box->setMaxLength(kEmailMaxLength);
        box->setFontColor(engine::Color3B{0, 0, 0});
        box->setInputMode(engine::EditBox::InputMode::SingleLine);
        box->setReturnType(engine::EditBox::ReturnType::Done);
        // The page overrides none of the delegate's methods: finishing the text sends nothing by
        // itself, and clickedEmail reads the box when pressed.
        box->setDelegate(this);
        engine::setRetained(emailBox, box);
        emailNode->addChild(box);
        // Reachable by the keys and the pad like the buttons around it.
        FieldFocus::makeFocusable(box, kEmailField);
    }
    if (animationManager) animationManager->run("Enter");
    ScreenLayer::onEnter();
}

void NewsletterLayer::onExit() {
    ScreenLayer::onExit();
    // The destructor calls this again; by then the slot no longer holds this page, so the second
    // call changes nothing.
    forgetRegistration();
}

void NewsletterLayer::forgetRegistration() {
    // Only our own registration: a newer page may already have taken the slot.
    Newsletter* newsletter = Newsletter::sharedInstance();
    if (newsletter->getListener() == this) newsletter->setListener(nullptr);
}

void NewsletterLayer::clickedEmail(engine::Ref*) {
    // A missing box counts as an empty address, so it ends in the same message and never reaches
    // the service.
    std::string address = emailBox ? emailBox->getText() : std::string();
    if (address.empty()) {
        emailError(kEmptyAddressMessage);
        return;
    }
    // Sent as typed; the service judges the address. It is never logged.
    Newsletter::sharedInstance()->subscribeEmail(address);
}

void NewsletterLayer::emailSuccess(const std::string&) {
    engine::log("newsletter subscribed");
    engine::SettingsStore& store = engine::SettingsStore::shared();
    // Stored and flushed before the timeline starts, so the subscription is kept even if the game
    // is closed while the page is leaving.
    store.setBoolForKey(StoredSettings::kNewsletterEmail, true);
    store.flush();
    if (animationManager) animationManager->run("ExitToPrePlay");
}

void NewsletterLayer::emailError(const std::string& message) {
    // The page's own empty-address message and the service's errors share this line; each replaces
    // the one before.
    if (errorLabel) errorLabel->setString(message);
}

void NewsletterLayer::clickedClose(engine::Ref*) {
    if (animationManager) animationManager->run("Exit");
}

void NewsletterLayer::timelineCompleted(const std::string& name) {
    // Compared as whole names, with case: "Exit" does not match "ExitToPrePlay", and the end of
    // "Enter" falls through both branches.
    if (name == "ExitToPrePlay") {
        PrePlayLayer* prePlay = PrePlayLayer::createLayer(nullptr);
        if (!prePlay) {
            // The subscription is kept; the map opens the location from now on.
            engine::logWarning("NewsletterLayer: the pre-play screen could not be built");
            return;
        }
        // Made only once the screen exists, so the early return above has nothing to free. The
        // pre-play screen takes ownership, and gets the state before it goes on the stage.
        auto* state = new GameState();
        state->location = kNewsletterLocation;
        prePlay->setGameState(state);
        ScreenHandOver::replaceScene(prePlay);
    } else if (name == "Exit") {
        // Any origin but "MapLayer", the empty one included, leads to the main screen. The casts
        // give both branches one type. For the map the focus name below comes out as "loc5Menu".
        ScreenLayer* next = TextCompare::equalsIgnoringCase(origin, "MapLayer")
                                ? static_cast<ScreenLayer*>(MapLayer::createLayer(nullptr))
                                : static_cast<ScreenLayer*>(MainLayer::createLayer(nullptr));
        // The map opens this page from the Moon Base.
        if (next && dynamic_cast<MapLayer*>(next)) next->setReturnFocus("loc" + std::to_string(kNewsletterLocation) + "Menu");
        if (next) ScreenHandOver::replaceScene(next);
        else engine::logWarning("NewsletterLayer: the screen to go back to could not be built");
        // Kept alive to the end of the frame: the timeline that called us belongs to this page.
        retain();
        // The order matters: with the parent as sole holder the count goes from 1 to 2 by retain,
        // back to 1 here, and autorelease gives up the last one later.
        removeFromParent();
        autorelease();
    }
}
