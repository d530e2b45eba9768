// The name and e-mail fields for every player: reached by the focus like the
// buttons, a pre-filled name typed over, and a pad player's on-screen keyboard,
// all through the desktop host's input.
#include <SDL.h>
#include <gtest/gtest.h>

#include "HostInput.h"
#include "MenuTest.h"
#include "RecordingHostChannel.h"
#include "bridges/FacebookX.h"
#include "bridges/HostCallbacks.h"
#include "bridges/Newsletter.h"
#include "bridges/Scoreoid.h"
#include "screens/LeaderboardLayer.h"
#include "screens/NewsletterLayer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/OnScreenKeyboard.h"

namespace {

class FieldsTest : public MenuTest {
protected:
    void TearDown() override {
        engine::Director::shared().reset();
        Scoreoid::sharedInstance()->setListener(nullptr);
        Newsletter::sharedInstance()->setListener(nullptr);
        FacebookX::destroyInstance();
        MenuTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            input.beforeFrame();
            stepFrames(1);
        }
    }
    void key(const char* name) {
        input.pressKey(name);
        input.releaseKey(name);
        frames(2);
    }
    std::string focused() {
        engine::MenuItem* item = input.bindings().focus().focused();
        return item ? item->getHandlerName() : "nothing";
    }
    // Walks the focus with `way` until it is on `handler` (at most ten steps).
    bool walkTo(const char* handler, const char* way) {
        for (int i = 0; i < 10 && focused() != handler; ++i) key(way);
        return focused() == handler;
    }
    // The leaderboard's name panel, the name offered pre-filled.
    LeaderboardLayer* namePanel() {
        LeaderboardLayer* page = LeaderboardLayer::createLayer();
        if (!page) return nullptr;
        page->setOrigin("Main");
        show(page);
        frames(60);
        tapNamed(page, "loginBtn");
        HostCallbacks::fbUserInfoSuccess("10001", "root");
        frames(30);
        return page;
    }
    RecordingHostChannel host;
    HostInput input{{}};
};

TEST_F(FieldsTest, TheKeysReachTheNameFieldAndTypeOverTheOfferedName) {
    LeaderboardLayer* page = namePanel();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(walkTo(LeaderboardLayer::kNameField, "down") || walkTo(LeaderboardLayer::kNameField, "left"))
        << focused();
    key("select");
    engine::EditBox* box = engine::EditBox::getFocused();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "root");
    EXPECT_TRUE(box->isAllSelected());
    // What SDL hands over as text input.
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Dusty");
    input.handle(typed);
    EXPECT_EQ(box->getText(), "Dusty");
    // A keyboard player types: no keys on the screen.
    frames(2);
    EXPECT_EQ(engine::OnScreenKeyboard::showingIn(engine::Director::shared().getRunningScene()), nullptr);
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.keysym.sym = SDLK_RETURN;
    input.handle(enter);
    EXPECT_EQ(engine::EditBox::getFocused(), nullptr);
    frames(2);
    EXPECT_EQ(focused(), LeaderboardLayer::kNameField) << "the focus stays on the field";
    ASSERT_TRUE(walkTo("clickedUsername", "down"));
    key("select");
    bool sent = false;
    for (const auto& call : host.calls())
        if (call.method == "createUser") sent = call.args.at(1) == "String:Dusty";
    EXPECT_TRUE(sent);
}

// A pad player's press on the field brings keys on the screen; the D-pad walks
// them and the south button types, delete takes one back, done ends the typing
// and the keys go.
TEST_F(FieldsTest, APadPlayerTypesOnTheScreensKeyboard) {
    NewsletterLayer* page = NewsletterLayer::createLayer();
    ASSERT_NE(page, nullptr);
    page->setOrigin("MapLayer");
    show(page);
    frames(60);
    // The pad was used last: a press of a controller button reaches the host first.
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.which = 4242;
    input.handle(pad);
    ASSERT_TRUE(walkTo(NewsletterLayer::kEmailField, "down") || walkTo(NewsletterLayer::kEmailField, "left")) << focused();
    key("select");
    ASSERT_NE(engine::EditBox::getFocused(), nullptr);
    frames(2);
    engine::Node* scene = engine::Director::shared().getRunningScene();
    ASSERT_NE(engine::OnScreenKeyboard::showingIn(scene), nullptr);
    EXPECT_EQ(focused(), "key_done");
    for (const char* name : {"key_a", "key_0", "key_at", "key_dot", "key_underscore", "key_dash", "key_plus", "key_delete"})
        EXPECT_NE(scene->findDescendantByName(name), nullptr) << name;
    // Up from done reaches the letters; type two, take one back.
    key("up");
    const std::string first = focused();
    ASSERT_NE(first, "key_done");
    key("select");
    key("left");
    const std::string second = focused();
    key("select");
    auto letter = [](const std::string& name) -> std::string {
        for (const char* symbol : {"@", ".", "_", "-", "+"})
            if (engine::OnScreenKeyboard::keyName(symbol) == name) return symbol;
        return name.substr(4);
    };
    EXPECT_EQ(engine::EditBox::getFocused()->getText(), letter(first) + letter(second));
    ASSERT_TRUE(walkTo("key_delete", "up") || walkTo("key_delete", "right"));
    key("select");
    EXPECT_EQ(engine::EditBox::getFocused()->getText(), letter(first));
    ASSERT_TRUE(walkTo("key_done", "down") || walkTo("key_done", "right"));
    key("select");
    EXPECT_EQ(engine::EditBox::getFocused(), nullptr);
    frames(3);
    EXPECT_EQ(engine::OnScreenKeyboard::showingIn(scene), nullptr);
    EXPECT_EQ(focused(), NewsletterLayer::kEmailField) << "back to the field the keys typed into";
}

} // namespace
