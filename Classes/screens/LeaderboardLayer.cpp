/*
 * Runs the leaderboard page as a set of panels, each shown by a timeline: sign-up, choice of name,
 * and scores. A stored user name decides which panel comes first. Button presses send requests to
 * Facebook or Scoreoid, whose answers come back through the callbacks here, update the stored
 * settings and switch the panel. The rank and the table are requested only when the "Scores"
 * timeline ends. Once leaving is set, no other panel may start, and the end of "Exit" hands over
 * to the next screen.
 */
#include "screens/LeaderboardLayer.h"

#include "screens/ConfirmLayer.h"
#include "shell/FieldFocus.h"
#include "bridges/HostChannel.h"

#include "bridges/FacebookX.h"
#include "screens/LeaderboardLayerLoader.h"
#include "screens/MainLayer.h"
#include "screens/MapLayer.h"
#include "shell/LabelFit.h"
#include "shell/NumberFormat.h"
#include "bridges/OpenudidX.h"
#include "bridges/Scoreoid.h"
#include "app/ScreenHandOver.h"
#include "shell/StoredSettings.h"
#include "shell/TextCompare.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

constexpr const char* kEditFont = "fonts/arial.ttf";
constexpr float kEditFontSize = 18;
constexpr const char* kNameHint = "Your name";
// The hint's grey keeps 4.5:1 against the field's white.
constexpr engine::Color3B kHintColor{100, 100, 100};
// The edit-box background's corners stay unstretched.
const engine::Rect kEditCapInsets(10, 10, 20, 20);

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

// Table cells are bitmap-font labels (numbers) or system-font labels (names
// in any script); either takes the text.
void setCellText(engine::Node* cell, const std::string& text) {
    // A null cell fails both casts and is passed over, so callers may hand in the result of a tag
    // lookup unchecked.
    if (auto* bm = dynamic_cast<engine::LabelBMFont*>(cell)) bm->setString(text);
    else if (auto* ttf = dynamic_cast<engine::LabelTTF*>(cell)) ttf->setString(text);
}

} // namespace

LeaderboardLayer* LeaderboardLayer::createLayer(engine::Ref* owner) {
    return createFromFile<LeaderboardLayer>(kFile, owner, {{"LeaderboardLayer", LeaderboardLayerLoader::loader()}});
}

LeaderboardLayer::~LeaderboardLayer() {
    // A page that never reached the stage still registered itself when it was read.
    forgetRegistrations();
    // Gives back the references held on the bound nodes and on the name box made in
    // userInfoLoaded.
    engine::setRetained(usernameNode, static_cast<engine::Node*>(nullptr));
    engine::setRetained(nameBox, static_cast<engine::EditBox*>(nullptr));
    engine::setRetained(errorLabel, static_cast<engine::LabelTTF*>(nullptr));
    engine::setRetained(scores1, static_cast<engine::Layer*>(nullptr));
    engine::setRetained(scores2, static_cast<engine::Layer*>(nullptr));
    engine::setRetained(rankLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(scoreLabel, static_cast<engine::LabelBMFont*>(nullptr));
}

engine::MenuHandler LeaderboardLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedLogin", clickedLogin);
    RIDGEHAUL_BIND_SELECTOR("clickedUsername", clickedUsername);
    RIDGEHAUL_BIND_SELECTOR("clickedUnlink", clickedUnlink);
    RIDGEHAUL_BIND_SELECTOR("clickedClose", clickedClose);
    return {};
}

bool LeaderboardLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("usernameNode", engine::Node, usernameNode);
    RIDGEHAUL_BIND_MEMBER("errorLabel", engine::LabelTTF, errorLabel);
    RIDGEHAUL_BIND_MEMBER("rankLabel", engine::LabelBMFont, rankLabel);
    RIDGEHAUL_BIND_MEMBER("scoreLabel", engine::LabelBMFont, scoreLabel);
    RIDGEHAUL_BIND_MEMBER("scores1", engine::Layer, scores1);
    RIDGEHAUL_BIND_MEMBER("scores2", engine::Layer, scores2);
    return false;
}

// The listener is set while the page is being read, so it is in place before onEnter can start the
// panel that requests scores.
void LeaderboardLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) { Scoreoid::sharedInstance()->setListener(this); }

void LeaderboardLayer::onEnter() {
    // Without a social network the sign-up is this computer's own leaderboard: say so.
    if (!HostChannel::current().offers(HostService::SocialNetwork))
        if (auto* hint = dynamic_cast<engine::LabelTTF*>(findDescendantByName("loginHint"))) hint->setString(kLocalLoginHint);
    // An empty name means nobody is signed up on this device; userDeleteSuccess relies on this
    // when it stores an empty one.
    std::string username = store().getStringForKey(StoredSettings::kScoreoidUsername, "");
    showPanel(username.empty() ? "Login" : "Scores");
    ScreenLayer::onEnter();
}

void LeaderboardLayer::onExit() {
    ScreenLayer::onExit();
    forgetRegistrations();
}

void LeaderboardLayer::forgetRegistrations() {
    // Only our own registrations: a newer screen may already have taken the slot.
    Scoreoid* scoreoid = Scoreoid::sharedInstance();
    if (scoreoid->getListener() == this) scoreoid->setListener(nullptr);
    FacebookX* facebook = FacebookX::sharedInstance();
    if (facebook->getUserInfoLayer() == this) facebook->setUserInfoLayer(nullptr);
}

void LeaderboardLayer::clickedLogin(engine::Ref*) {
    FacebookX* facebook = FacebookX::sharedInstance();
    // Registered before the request, so that even an answer given during the call finds this page.
    // Unlike the Scoreoid slot, this one is taken only when login is pressed.
    facebook->setUserInfoLayer(this);
    facebook->loadUserInfo();
}

void LeaderboardLayer::userInfoLoaded() {
    FacebookX* facebook = FacebookX::sharedInstance();
    engine::log("uid = %s, username = %s", facebook->getUid().c_str(), facebook->getUsername().c_str());
    // The answer may come late: without the holder node there is nowhere to put the box, and a
    // page already leaving must not build one.
    if (!usernameNode || leaving) return;

    // A second answer (login pressed twice) replaces the box rather than stacking another.
    if (nameBox) {
        // Detached from its parent first, while our own reference still keeps the box alive; the
        // reference is dropped after that.
        nameBox->removeFromParent();
        engine::setRetained(nameBox, static_cast<engine::EditBox*>(nullptr));
    }
    engine::EditBox* box =
        engine::EditBox::create(engine::Size(200, 50), engine::Scale9Sprite::create("textareaback.png", kEditCapInsets));
    // With the anchor in the middle, (100, 25) is the centre of the 200 by 50 box, so it covers
    // its holder from (0, 0) to (200, 50).
    box->setPosition(engine::Vec2(100, 25));
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    box->setFont(kEditFont, kEditFontSize);
    box->setPlaceholderFont(kEditFont, kEditFontSize);
    box->setPlaceholderFontColor(kHintColor);
    box->setPlaceHolder(kNameHint);
    box->setMaxLength(kNameMaxLength);
    box->setFontColor(engine::Color3B{0, 0, 0});
    box->setInputMode(engine::EditBox::InputMode::SingleLine);
    box->setReturnType(engine::EditBox::ReturnType::Done);
    box->setDelegate(this);
    // The Facebook name is only a suggestion: clickedUsername reads whatever the box holds at that
    // moment.
    box->setText(facebook->getUsername());
    // Our own reference, besides the parent's, keeps nameBox valid for clickedUsername and for the
    // replacement above.
    engine::setRetained(nameBox, box);
    usernameNode->addChild(box);
    // Reachable by the keys and the pad like the buttons around it.
    FieldFocus::makeFocusable(box, kNameField);
    showPanel("Username");
}

void LeaderboardLayer::clickedUsername(engine::Ref*) {
    if (!nameBox) {
        engine::log("LeaderboardLayer: no name to confirm before the Facebook answer");
        return;
    }
    Scoreoid* scoreoid = Scoreoid::sharedInstance();
    // The stored experience total is sent as the new user's score, or 0 when none has been saved.
    // The panel changes only when the answer arrives.
    scoreoid->createUser(scoreoid->getUserId(), nameBox->getText(), store().getIntegerForKey(StoredSettings::kXp, 0));
}

void LeaderboardLayer::userCreateSuccess(const std::string&, const std::string& username, int score) {
    engine::log("user created");
    // Stores the name and score from the answer rather than the typed text. The saved name must be
    // in place before the "Scores" timeline ends, because the rank request reads it from the
    // store.
    store().setStringForKey(StoredSettings::kScoreoidUsername, username);
    store().setIntegerForKey(StoredSettings::kScoreoidScore, score);
    store().flush();
    showPanel("Scores");
}

void LeaderboardLayer::userCreateError(const std::string& message) {
    engine::log("error creating user");
    // No panel change here: the name box stays up with the message, so the player can edit the
    // name and confirm again.
    if (errorLabel) errorLabel->setString(message);
}

void LeaderboardLayer::clickedUnlink(engine::Ref*) {
    // Leaving takes the name and its place off the board: asked first.
    ConfirmLayer::ask(this, "Leave the leaderboard? Your name and place are taken off it.", "Leave", "Stay",
                      [this] { leaveLeaderboard(); });
}

// Only sends the request. The stored name and score stay until userDeleteSuccess clears them, so
// after a failed deletion the player still counts as signed up and the page opens on the scores
// again.
void LeaderboardLayer::leaveLeaderboard() {
    if (errorLabel) errorLabel->setString("");
    std::string username = store().getStringForKey(StoredSettings::kScoreoidUsername, "");
    Scoreoid::sharedInstance()->deleteUser(OpenudidX::value(), username);
}

void LeaderboardLayer::userDeleteSuccess() {
    engine::log("user deleted");
    // Everything saved about the user is cleared together and flushed before the panel goes back
    // to sign-up.
    store().setStringForKey(StoredSettings::kScoreoidId, "");
    store().setStringForKey(StoredSettings::kScoreoidUsername, "");
    store().setIntegerForKey(StoredSettings::kScoreoidScore, 0);
    store().flush();
    showPanel("Login");
}

void LeaderboardLayer::userDeleteError(const std::string&) { engine::log("error deleting user"); }

void LeaderboardLayer::userRankLoaded(int rank, int score) {
    // Ranks start at 1; a lower value means the player has no place, shown as a dash with the
    // score left blank.
    if (rank >= 1) {
        if (rankLabel) rankLabel->setString("#" + numberWithCommas(rank));
        if (scoreLabel) scoreLabel->setString(numberWithCommas(score));
    } else {
        if (rankLabel) rankLabel->setString("-");
        if (scoreLabel) scoreLabel->setString("");
    }
}

// Rows count from 0 and fill two tables of five that use the same tags. Row 0 gives table 1 with
// tags 1 and 11, row 4 gives tags 5 and 15; row 5 starts again in table 2 with tags 1 and 11, and
// row 9 ends there with 5 and 15.
LeaderboardLayer::Place LeaderboardLayer::placeOfRow(int row) {
    if (row <= 4) return {1, row + 1, row + 11};
    return {2, row - 4, row + 6};
}

void LeaderboardLayer::leaderboardLoaded(const LeaderboardRows& rows) {
    for (int i = 0; i < LeaderboardInfo::kRowsPerBlock; ++i) {
        const LeaderboardInfo& row = rows[static_cast<std::size_t>(i)];
        // A row without data is skipped, so its cells keep the text they already had.
        if (!row.isLoaded()) continue;
        Place place = placeOfRow(i);
        engine::Layer* table = place.table == 1 ? scores1 : scores2;
        if (!table) continue;
        engine::Node* name = table->getChildByTag(place.nameTag);
        // The text goes in before the fitting below, since the label's width depends on it.
        setCellText(name, row.username);
        if (name) {
            // Wide letters fill the place before the name's length limit does.
            float& designed = nameScale[static_cast<std::size_t>(i)];
            // A negative entry means the scale has not been read yet. It is read once, before the
            // first fitting, because a later reading could pick up an already reduced scale: a
            // name fitted from 1.0 down to 0.8 would make 0.8 the starting size for the next,
            // shorter name.
            if (designed < 0) designed = name->getScaleX();
            LabelFit::fitWidth(name, designed, kNameRoom);
        }
        setCellText(table->getChildByTag(place.scoreTag), numberWithCommas(row.score));
    }
}

void LeaderboardLayer::clickedClose(engine::Ref*) {
    if (leaving) return;
    // Set before the timeline starts: a second press then does nothing, and showPanel and
    // userInfoLoaded hold back from here on.
    leaving = true;
    if (animationManager) animationManager->run("Exit");
}

void LeaderboardLayer::showPanel(const std::string& timeline) {
    // Running another timeline would stop "Exit": a host answer that comes
    // while the page leaves keeps what it says but must not hold the page here.
    if (leaving) return;
    if (animationManager) animationManager->run(timeline);
}

void LeaderboardLayer::timelineCompleted(const std::string& name) {
    if (name == "Exit") {
        // The page returns to where it was opened from: the map when origin names it, otherwise
        // the main menu. The casts give both branches one common pointer type, which the
        // conditional needs.
        ScreenLayer* next = TextCompare::equalsIgnoringCase(origin, "MapLayer")
                                ? static_cast<ScreenLayer*>(MapLayer::createLayer(nullptr))
                                : static_cast<ScreenLayer*>(MainLayer::createLayer(nullptr));
        // Puts the focus back on the button that leads here, for players using keys or a pad.
        if (next) next->setReturnFocus("clickedLeaderboards");
        if (next) ScreenHandOver::replaceScene(next);
        else engine::log("LeaderboardLayer: the screen to go back to could not be built");
        // Kept alive to the end of the frame: the timeline that called us belongs to this page.
        retain();
        removeFromParent();
        autorelease();
    } else if (name == "Scores") {
        Scoreoid* scoreoid = Scoreoid::sharedInstance();
        // Reached both on entry with a stored name and right after a sign-up, so the two requests
        // need no other starting point. Their answers fill the labels through userRankLoaded and
        // leaderboardLoaded.
        scoreoid->loadUserRank(store().getStringForKey(StoredSettings::kScoreoidUsername, ""));
        scoreoid->loadLeaderboard();
    }
}
