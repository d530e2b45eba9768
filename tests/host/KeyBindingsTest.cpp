// Named keys that no screen takes act as a player's finger would: on the pedals,
// the way back and the focused menu item. Fed as synthetic SDL events.
#include <SDL.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "HostInput.h"
#include "KeyBindings.h"
#include "KeyTable.h"
#include "screens/HelpLayer.h"
#include "progress/DBUtil.h"
#include "run/PlayLayer.h"
#include "shell/GameState.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"
#include "engine/io/FileUtils.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace {

// A key of a US keyboard: the drive letters are taken by their place.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    switch (key) {
    case SDLK_w: e.key.keysym.scancode = SDL_SCANCODE_W; break;
    case SDLK_a: e.key.keysym.scancode = SDL_SCANCODE_A; break;
    case SDLK_s: e.key.keysym.scancode = SDL_SCANCODE_S; break;
    case SDLK_d: e.key.keysym.scancode = SDL_SCANCODE_D; break;
    case SDLK_RIGHT: e.key.keysym.scancode = SDL_SCANCODE_RIGHT; break;
    case SDLK_LEFT: e.key.keysym.scancode = SDL_SCANCODE_LEFT; break;
    case SDLK_UP: e.key.keysym.scancode = SDL_SCANCODE_UP; break;
    case SDLK_DOWN: e.key.keysym.scancode = SDL_SCANCODE_DOWN; break;
    case SDLK_ESCAPE: e.key.keysym.scancode = SDL_SCANCODE_ESCAPE; break;
    case SDLK_SPACE: e.key.keysym.scancode = SDL_SCANCODE_SPACE; break;
    case SDLK_RETURN: e.key.keysym.scancode = SDL_SCANCODE_RETURN; break;
    case SDLK_KP_ENTER: e.key.keysym.scancode = SDL_SCANCODE_KP_ENTER; break;
    case SDLK_e: e.key.keysym.scancode = SDL_SCANCODE_E; break;
    case SDLK_r: e.key.keysym.scancode = SDL_SCANCODE_R; break;
    case SDLK_t: e.key.keysym.scancode = SDL_SCANCODE_T; break;
    default: break;
    }
    return e;
}

// Design point (x, y) as a mouse position in the 1136 x 640 frame.
SDL_Event mouseMotion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(88 + 2 * x);
    e.motion.y = static_cast<int>(640 - 2 * y);
    return e;
}

SDL_Event windowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

// Sees every touch no menu kept, as the driving screen does.
class Fingers : public engine::StandardTouchDelegate {
public:
    std::vector<std::string> events;
    void onTouchesBegan(const std::vector<engine::Touch*>& t) override { add("began", t); }
    void onTouchesEnded(const std::vector<engine::Touch*>& t) override { add("ended", t); }
    void onTouchesCancelled(const std::vector<engine::Touch*>& t) override { add("cancelled", t); }
    void add(const char* what, const std::vector<engine::Touch*>& touches) {
        for (engine::Touch* t : touches)
            events.push_back(std::string(what) + " " + std::to_string(t->getId()) + " at " +
                             std::to_string(int(t->getLocation().x)) + "," + std::to_string(int(t->getLocation().y)));
    }
};

} // namespace

class KeyBindingsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& director = engine::Director::shared();
        director.setFrameSize(engine::Size(1136, 640));
        director.setDesignResolutionSize(480, 320, engine::ResolutionPolicy::ShowAll);
        director.getTouchDispatcher().addStandardDelegate(&fingers, 0);
        scene = engine::Scene::create();
        menu = engine::Menu::create();
        play = addItem(menu, "clickedPlay", 100, 100);
        settings = addItem(menu, "clickedSettings", 300, 100);
        back = addItem(menu, "clickedBack", 400, 280);
        scene->addChild(menu);
        // The pedals: 60-point squares centred on (450, 30) and (30, 30).
        for (auto [name, x] : {std::pair{"accelBtn", 420.0f}, std::pair{"decelBtn", 0.0f}}) {
            auto* pedal = engine::Node::create();
            pedal->setName(name);
            pedal->setContentSize(engine::Size(60, 60));
            pedal->setPosition(x, 0);
            scene->addChild(pedal);
        }
        director.runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::shared().getTouchDispatcher().removeDelegate(&fingers);
        EngineTest::TearDown();
    }

    // An 80 x 40 item centred on (x, y) that records its activations.
    engine::MenuItem* addItem(engine::Menu* into, const std::string& handler, float x, float y) {
        auto* item = engine::MenuItem::create([this, handler](engine::Ref*) { pressed.push_back(handler); });
        item->setHandlerName(handler);
        item->setContentSize(engine::Size(80, 40));
        item->setPosition(x, y);
        into->addChild(item);
        return item;
    }
    void tapKey(SDL_Keycode key) {
        input.handle(keyEvent(SDL_KEYDOWN, key));
        input.handle(keyEvent(SDL_KEYUP, key));
    }

    Fingers fingers;
    std::vector<std::string> pressed;
    HostInput input{HostInput::Callbacks{}};
    engine::Scene* scene = nullptr;
    engine::Menu* menu = nullptr;
    engine::MenuItem *play = nullptr, *settings = nullptr, *back = nullptr;
};

TEST_F(KeyBindingsTest, SpacePressesTheItemUnderThePointerOrElseTheWayOn) {
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_TRUE(play->isSelected());  // held down like a finger
    EXPECT_TRUE(pressed.empty());
    input.handle(keyEvent(SDL_KEYUP, SDLK_SPACE));
    EXPECT_EQ(pressed, (std::vector<std::string>{"clickedPlay"}));

    input.handle(mouseMotion(310, 95));
    tapKey(SDLK_SPACE);
    input.handle(windowEvent(SDL_WINDOWEVENT_LEAVE));
    tapKey(SDLK_SPACE);
    EXPECT_EQ(pressed, (std::vector<std::string>{"clickedPlay", "clickedSettings", "clickedPlay"}));
    EXPECT_TRUE(fingers.events.empty());  // the menu kept every touch
}

// A shop's buy buttons come first, yet Space away from them starts the run.
TEST_F(KeyBindingsTest, SpaceAwayFromEveryItemNeverBuys) {
    auto* shop = engine::Menu::create();
    shop->setTouchPriority(-200);
    addItem(shop, "clickedBuy", 240, 200);
    scene->addChild(shop);
    tapKey(SDLK_SPACE);
    play->setEnabled(false);
    tapKey(SDLK_SPACE);  // no way on: nothing
    EXPECT_EQ(pressed, (std::vector<std::string>{"clickedPlay"}));
    input.handle(mouseMotion(240, 200));
    tapKey(SDLK_SPACE);  // on the button itself it is the player's choice
    EXPECT_EQ(pressed, (std::vector<std::string>{"clickedPlay", "clickedBuy"}));
}

TEST_F(KeyBindingsTest, EscPressesTheOverlaysCloseBeforeTheScreensBack) {
    // An overlay's menu takes touches before the screen's.
    auto* overlay = engine::Menu::create();
    overlay->setTouchPriority(-200);
    addItem(overlay, "clickedClose", 240, 200);
    scene->addChild(overlay);
    tapKey(SDLK_ESCAPE);
    overlay->removeFromParent();
    tapKey(SDLK_ESCAPE);
    back->setVisible(false);
    tapKey(SDLK_ESCAPE);  // no way back here: nothing happens
    EXPECT_EQ(pressed, (std::vector<std::string>{"clickedClose", "clickedBack"}));
    EXPECT_TRUE(fingers.events.empty());
    EXPECT_EQ(KeyBindings::backItem(), nullptr);
}

TEST_F(KeyBindingsTest, TheBackOrderPrefersResumingThenClosingThenBackThenPause) {
    auto* overlay = engine::Menu::create();
    scene->addChild(overlay);
    addItem(overlay, "clickedPause", 20, 300);
    EXPECT_EQ(KeyBindings::backItem(), back);
    addItem(overlay, "clickedResume", 240, 200);
    EXPECT_EQ(KeyBindings::backItem()->getHandlerName(), "clickedResume");
}

TEST_F(KeyBindingsTest, AScreenThatTakesAKeyGetsItInstead) {
    std::vector<std::string> keys;
    engine::Director::shared().getKeyDispatcher().addHandler(this, "back", [&](bool down) {
        keys.push_back(down ? "down" : "up");
    });
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(keys, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(pressed.empty());
    engine::Director::shared().getKeyDispatcher().removeHandlers(this);
}

TEST_F(KeyBindingsTest, DriveKeysHoldThePedalsWithFingersOfTheirOwn) {
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d));  // the same pedal, already down
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_a));
    EXPECT_TRUE(input.bindings().isHolding("forward"));
    input.handle(keyEvent(SDL_KEYUP, SDLK_a));
    input.handle(keyEvent(SDL_KEYUP, SDLK_RIGHT));
    EXPECT_TRUE(input.bindings().isHolding("forward"));  // D still holds it
    input.handle(keyEvent(SDL_KEYUP, SDLK_d));
    EXPECT_FALSE(input.bindings().isHolding("forward"));
    EXPECT_EQ(fingers.events, (std::vector<std::string>{"began 1 at 450,30", "began 2 at 30,30", "ended 2 at 30,30",
                                                        "ended 1 at 450,30"}));
}

TEST_F(KeyBindingsTest, LosingFocusLiftsTheKeysFingersWithoutPressing) {
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    input.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    input.handle(keyEvent(SDL_KEYUP, SDLK_SPACE));
    input.handle(keyEvent(SDL_KEYUP, SDLK_LEFT));
    EXPECT_EQ(fingers.events, (std::vector<std::string>{"began 2 at 30,30", "cancelled 2 at 30,30"}));
    EXPECT_TRUE(pressed.empty());
    EXPECT_FALSE(play->isSelected());
}

TEST_F(KeyBindingsTest, WithoutTheButtonAKeyDoesNothing) {
    scene->removeAllChildren();
    tapKey(SDLK_RIGHT);
    tapKey(SDLK_SPACE);
    tapKey(SDLK_ESCAPE);
    EXPECT_TRUE(fingers.events.empty());
    EXPECT_TRUE(pressed.empty());
}

// While an edit box has the focus the keyboard types: letters and Space are
// text, Backspace deletes, Return ends the editing, Esc leaves the box.
TEST_F(KeyBindingsTest, AFocusedEditBoxTakesTheTyping) {
    auto* box = engine::EditBox::create(engine::Size(200, 30));
    box->setPosition(240, 200);
    scene->addChild(box);
    box->attachWithIME();
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d));
    input.handle(textEvent("d"));
    input.handle(keyEvent(SDL_KEYUP, SDLK_d));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    input.handle(textEvent(" a@b"));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    EXPECT_EQ(box->getText(), "d a@");
    EXPECT_TRUE(fingers.events.empty());
    EXPECT_FALSE(play->isSelected());
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_FALSE(box->isFocused());
    input.handle(textEvent("x"));
    EXPECT_EQ(box->getText(), "d a@");

    box->attachWithIME();
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_FALSE(box->isFocused());
    EXPECT_TRUE(pressed.empty());  // Esc left the box and pressed no back button
}

// The drive keys on the real driving screen, read from its designer files: each
// key's finger lets go of its own pedal only, as the player's fingers do.
class DriveKeysTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DBUtil::purge();
        auto& files = engine::FileUtils::shared();
        files.setSearchPaths({"published", "published/ccbi"});
        files.setSearchResolutionsOrder({"sd"});
        state = new GameState();
        state->location = 1;
        layer = PlayLayer::createLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->loadLevel(state));
        auto* scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::shared().runWithScene(scene);
        stepFrames(30);  // the shop has come in
        key(SDL_KEYDOWN, SDLK_SPACE);
        key(SDL_KEYUP, SDLK_SPACE);  // its Play
        stepFrames(30);
    }
    void TearDown() override {
        EngineTest::TearDown();
        DBUtil::purge();
        delete state;  // the run never ends, so the session stays the test's
    }
    void key(Uint32 type, SDL_Keycode code) {
        input.handle(keyEvent(type, code));
        stepFrames(3);
    }

    HostInput input{HostInput::Callbacks{}};
    GameState* state = nullptr;
    PlayLayer* layer = nullptr;
};

TEST_F(DriveKeysTest, EachKeyLetsGoOfItsOwnPedalOnly) {
    key(SDL_KEYDOWN, SDLK_RIGHT);
    ASSERT_TRUE(layer->isStarted());  // the shop is gone and forward is held
    // A click on the empty nitrous button with the mouse's own finger.
    engine::Node* nitrous = layer->getMember("nitrousBtn");
    const engine::Size size = nitrous->getContentSize();
    const engine::Vec2 at = nitrous->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    input.touchBegan(at);
    stepFrames(3);
    input.touchEnded(at);
    stepFrames(3);
    EXPECT_TRUE(state->accelerating);
    EXPECT_EQ(state->direction, 1);
    // Reverse pressed and let go while forward stays down: forward again.
    key(SDL_KEYDOWN, SDLK_LEFT);
    EXPECT_EQ(state->direction, -1);
    key(SDL_KEYUP, SDLK_LEFT);
    EXPECT_TRUE(state->accelerating);
    EXPECT_EQ(state->direction, 1);
    const float x = layer->getTruckBody()->getPositionX();
    stepFrames(30);
    EXPECT_GT(layer->getTruckBody()->getPositionX(), x + 10);
    key(SDL_KEYUP, SDLK_RIGHT);
    EXPECT_FALSE(state->accelerating);
}

// The power-up keys on the real driving screen: E fires nitrous, R the doubler,
// T the wrench, each once; the forward key held through the burn drives on at
// once when it ends, and lets go when lifted.
TEST_F(DriveKeysTest, ThePowerUpKeysFireThemAndTheHeldPedalDrivesOnAfterNitrous) {
    auto& store = engine::SettingsStore::shared();
    store.setIntegerForKey(StoredSettings::kNitrous, 1);
    store.setIntegerForKey(StoredSettings::kDoubler, 1);
    store.setIntegerForKey(StoredSettings::kWrenchs, 1);
    key(SDL_KEYDOWN, SDLK_RIGHT);
    ASSERT_TRUE(layer->isStarted());
    key(SDL_KEYDOWN, SDLK_e);
    key(SDL_KEYUP, SDLK_e);
    EXPECT_TRUE(state->nitrousActive);
    EXPECT_EQ(store.getIntegerForKey(StoredSettings::kNitrous, -1), 0);
    stepFrames(130);  // the two seconds are over
    EXPECT_FALSE(state->nitrousActive);
    EXPECT_TRUE(state->accelerating);
    EXPECT_EQ(state->direction, 1);
    const float x = layer->getTruckBody()->getPositionX();
    stepFrames(60);
    EXPECT_GT(layer->getTruckBody()->getPositionX(), x + 10);
    key(SDL_KEYDOWN, SDLK_r);
    key(SDL_KEYUP, SDLK_r);
    EXPECT_EQ(layer->getCoinMultiplier(), 2);
    EXPECT_EQ(store.getIntegerForKey(StoredSettings::kDoubler, -1), 0);
    state->health = 40;
    key(SDL_KEYDOWN, SDLK_t);
    key(SDL_KEYUP, SDLK_t);
    EXPECT_FLOAT_EQ(state->health, 100);
    EXPECT_EQ(store.getIntegerForKey(StoredSettings::kWrenchs, -1), 0);
    key(SDL_KEYUP, SDLK_RIGHT);
    EXPECT_FALSE(state->accelerating);
}

// The help's power-up page names the keys of the key table the handling reads.
TEST(PowerUpKeys, TheHelpNamesTheKeysTheTableBinds) {
    const std::string help = HelpLayer::powerUpsText(KeyTable::controlNames());
    EXPECT_NE(help.find("press E to fire nitrous, R for the doubler and T for the wrench"), std::string::npos) << help;
    for (const char* name : {KeyBindings::kNitrous, KeyBindings::kDoubler, KeyBindings::kWrench})
        EXPECT_FALSE(KeyTable::labelsOf(name).empty()) << name;
    const std::string pad = HelpLayer::powerUpsText(Gamepads::controlNames());
    EXPECT_NE(pad.find("press the left shoulder button to fire nitrous"), std::string::npos) << pad;
}
