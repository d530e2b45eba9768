// Window-system events as the host turns them into touches, named keys, tilt
// samples and trips to the background, fed as synthetic SDL events.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "EngineTest.h"
#include "HostInput.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"

namespace {

// Each kind is one of SDL's SDL_WINDOWEVENT_ values, which travel inside an SDL_WINDOWEVENT event
// rather than as event types of their own. The kinds sent below carry no size or position, so
// data1 and data2 stay 0.
SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// A key as a US layout reports it: every key event carries both what the key
// prints and where it sits.
SDL_Scancode usPlace(SDL_Keycode key) {
    // Covers the keys that the tests press without giving a place. A key left out, such as
    // SDLK_BACKSPACE, goes out with an unknown scancode, so it can act only through what it
    // prints.
    switch (key) {
    case SDLK_w: return SDL_SCANCODE_W;
    case SDLK_a: return SDL_SCANCODE_A;
    case SDLK_s: return SDL_SCANCODE_S;
    case SDLK_d: return SDL_SCANCODE_D;
    case SDLK_RIGHT: return SDL_SCANCODE_RIGHT;
    case SDLK_LEFT: return SDL_SCANCODE_LEFT;
    case SDLK_UP: return SDL_SCANCODE_UP;
    case SDLK_DOWN: return SDL_SCANCODE_DOWN;
    case SDLK_ESCAPE: return SDL_SCANCODE_ESCAPE;
    case SDLK_SPACE: return SDL_SCANCODE_SPACE;
    case SDLK_RETURN: return SDL_SCANCODE_RETURN;
    case SDLK_KP_ENTER: return SDL_SCANCODE_KP_ENTER;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

// SDL_SCANCODE_UNKNOWN as the place means "not given", and the US place is looked up: SDLK_w alone
// sits at SDL_SCANCODE_W, while SDLK_z passed with SDL_SCANCODE_W keeps that place, as on an
// AZERTY board.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, bool repeat = false, SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = place == SDL_SCANCODE_UNKNOWN ? usPlace(key) : place;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Coordinates are in window units from the top left, as SDL gives them, so y grows downwards here
// while the y of the recorded touches grows upwards.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Leaves the mask of held buttons unset, so a drag has to be recognised from the button-down event
// that came before it.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y are shares of the window from 0 to 1, not pixels: 0.5 across a frame 1136 wide is pixel
// 568.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Touches and tilt samples go into one list, so a test can check their order against each other,
// for instance that going away cancels the finger before it sends the level tilt.
class Recorder : public engine::TargetedTouchDelegate, public engine::AccelerometerDelegate {
public:
    std::vector<std::string> events;
    bool onTouchBegan(engine::Touch* t) override {
        add("began", t);
        return true;
    }
    void onTouchMoved(engine::Touch* t) override { add("moved", t); }
    void onTouchEnded(engine::Touch* t) override { add("ended", t); }
    void onTouchCancelled(engine::Touch* t) override { add("cancelled", t); }
    void didAccelerate(const engine::Acceleration& a) override {
        // std::to_string writes six decimals and the cut keeps four characters, so -0.9 reads
        // "-0.9" but 0.9 reads "0.90". Level must be a positive zero: a negative one would read
        // "-0.0" and fail the comparison.
        events.push_back("tilt " + std::to_string(a.x).substr(0, 4));
    }
    void add(const char* what, engine::Touch* t) {
        // The casts drop the fraction instead of rounding, so a location of 239.99 would read 239,
        // and a mapping that lands just short of a whole point fails.
        events.push_back(std::string(what) + " " + std::to_string(int(t->getLocation().x)) + "," +
                         std::to_string(int(t->getLocation().y)) + " id " + std::to_string(t->getId()));
    }
};

} // namespace

class HostInputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& director = engine::Director::shared();
        // A 1136x640 frame showing a 480x320 design area: scale 2, bars of 88 pixels.
        director.setFrameSize(engine::Size(1136, 640));
        // ShowAll takes the smaller ratio, min(1136 / 480, 640 / 320) = 2, and centres the result:
        // (1136 - 2 * 480) / 2 = 88. A window pixel (x, y) is therefore design point ((x - 88) /
        // 2, (640 - y) / 2), the sum behind the locations expected below.
        director.setDesignResolutionSize(480, 320, engine::ResolutionPolicy::ShowAll);
        director.getTouchDispatcher().addTargetedDelegate(&recorder, 0, true);
        director.getAccelerometer().addDelegate(&recorder);
        // Of the named keys only "forward" and "back" are recorded here. The select and tilt keys
        // leave nothing in keys unless a test adds a handler, as the one for twin keys does.
        director.getKeyDispatcher().addHandler(this, "forward", [this](bool down) { keys.push_back(down ? "forward down" : "forward up"); });
        director.getKeyDispatcher().addHandler(this, "back", [this](bool down) { keys.push_back(down ? "back down" : "back up"); });
    }

    Recorder recorder;
    std::vector<std::string> keys;
    std::vector<std::string> lifecycle;
    // Declared after lifecycle, so it is destroyed first and the list its callbacks write to
    // outlives it. The callbacks are matched by position, and the fourth is left null.
    HostInput input{HostInput::Callbacks{[this] { lifecycle.push_back("background"); },
                                         [this] { lifecycle.push_back("foreground"); },
                                         [this] { lifecycle.push_back("quit"); }, nullptr}};
};

TEST_F(HostInputTest, TheMouseIsOneFingerInDesignPoints) {
    input.handle(mouseMotion(100, 100));  // no button: no touch
    // The bottom left corner of the design area: (88 - 88) / 2 = 0 and (640 - 640) / 2 = 0. The
    // release at (1048, 0) is the opposite corner, 480,320.
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 88, 640));
    input.handle(mouseMotion(568, 320));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 1048, 0));
    // Only the left button makes a touch, so this press must leave no fourth entry.
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 568, 320, SDL_BUTTON_RIGHT));
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"began 0,0 id 0", "moved 240,160 id 0", "ended 480,320 id 0"}));
}

TEST_F(HostInputTest, HiDpiWindowsReportTheMouseInUnits) {
    // The mouse is scaled to pixels before the design mapping: 284 * 2 = 568 and 160 * 2 = 320,
    // which is the middle of the design area, 240,160.
    input.setPixelScale(2, 2);
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 284, 160));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 284, 160));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"began 240,160 id 0", "ended 240,160 id 0"}));
}

// A phone's browser: both pedals held at once, each finger its own touch, placed
// as a share of the frame; the touch screen's mouse copies are no touches.
TEST_F(HostInputTest, FingersAreTouchesOfTheirOwnHeldTogether) {
    // SDL's finger ids 7 and 9 come out as touch ids 1 and 2, in the order the fingers land; 0 is
    // the mouse's. The share 88 / 1136 is pixel 88, the left edge of the design area, and a y of 1
    // is its bottom.
    input.handle(finger(SDL_FINGERDOWN, 7, 88.0f / 1136, 1.0f));
    input.handle(finger(SDL_FINGERDOWN, 9, 1048.0f / 1136, 1.0f));
    SDL_Event copy = mouseButton(SDL_MOUSEBUTTONDOWN, 568, 320);
    // SDL marks the mouse events it makes from touches with this id. Without the check on it, one
    // tap would count twice, here as an extra "began" with id 0.
    copy.button.which = SDL_TOUCH_MOUSEID;
    input.handle(copy);
    input.handle(finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f));
    input.handle(finger(SDL_FINGERUP, 7, 88.0f / 1136, 1.0f));
    input.handle(finger(SDL_FINGERUP, 4, 0.5f, 0.5f));  // never came down
    // Two fingers came down and one went up. The lift of the unknown finger 4 must neither lower
    // the count nor record an "ended".
    EXPECT_EQ(input.fingersDown(), 1);
    // Going away lets go of the finger still down.
    input.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The finger is cancelled, not ended, and at its last known place, 240,160, since a focus
    // event carries no position.
    EXPECT_EQ(input.fingersDown(), 0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"began 0,0 id 1", "began 480,0 id 2", "moved 240,160 id 2",
                                                         "ended 0,0 id 1", "cancelled 240,160 id 2"}));
}

// The drive letters go by where the key sits (its scancode), so other layouts
// drive with the keys in W A S D's places whatever they print; the rest go by
// what the key prints.
TEST_F(HostInputTest, KeysMapToNamesTheDriveLettersByPlace) {
    struct Case {
        const char* layout;
        SDL_Scancode place;
        SDL_Keycode symbol;
        const char* name;
    } cases[] = {
        {"US", SDL_SCANCODE_D, SDLK_d, "forward"},       {"US", SDL_SCANCODE_A, SDLK_a, "reverse"},
        {"US", SDL_SCANCODE_W, SDLK_w, "tiltUp"},        {"US", SDL_SCANCODE_S, SDLK_s, "tiltDown"},
        {"US", SDL_SCANCODE_Q, SDLK_q, ""},
        // AZERTY prints Z Q S D on those places, and A and W elsewhere.
        {"AZERTY", SDL_SCANCODE_W, SDLK_z, "tiltUp"},    {"AZERTY", SDL_SCANCODE_A, SDLK_q, "reverse"},
        {"AZERTY", SDL_SCANCODE_Q, SDLK_a, ""},          {"AZERTY", SDL_SCANCODE_Z, SDLK_w, ""},
        // Dvorak prints , A O E there.
        {"Dvorak", SDL_SCANCODE_W, SDLK_COMMA, "tiltUp"}, {"Dvorak", SDL_SCANCODE_S, SDLK_o, "tiltDown"},
        {"Dvorak", SDL_SCANCODE_D, SDLK_e, "forward"},   {"Dvorak", SDL_SCANCODE_O, SDLK_s, ""},
        {"any", SDL_SCANCODE_RIGHT, SDLK_RIGHT, "right"}, {"any", SDL_SCANCODE_LEFT, SDLK_LEFT, "left"},
        {"any", SDL_SCANCODE_UP, SDLK_UP, "up"},         {"any", SDL_SCANCODE_DOWN, SDLK_DOWN, "down"},
        {"any", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "back"}, {"any", SDL_SCANCODE_SPACE, SDLK_SPACE, "select"},
        {"any", SDL_SCANCODE_RETURN, SDLK_RETURN, "select"}, {"any", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, "select"},
    };
    for (const Case& c : cases) {
        SDL_Keysym key{};
        // Place and symbol are set independently, which is what tells the two rules apart: SDLK_w
        // at SDL_SCANCODE_Z must give an empty name, meaning the key does nothing, while SDLK_z at
        // SDL_SCANCODE_W gives "tiltUp".
        key.scancode = c.place;
        key.sym = c.symbol;
        EXPECT_EQ(HostInput::keyName(key), c.name) << c.layout << " " << SDL_GetScancodeName(c.place);
    }
}

TEST_F(HostInputTest, AnAzertyKeyboardDrivesWithTheKeysInWasdsPlaces) {
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_a, false, SDL_SCANCODE_Q));  // prints a, sits where Q is
    EXPECT_TRUE(keys.empty());
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d, false, SDL_SCANCODE_D));
    input.handle(keyEvent(SDL_KEYUP, SDLK_d, false, SDL_SCANCODE_D));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_z, false, SDL_SCANCODE_W));
    // Tilt goes out from here and not from the key event itself, so the held Z key has sent
    // nothing until this call and sends exactly one sample by it.
    input.beforeFrame();
    EXPECT_EQ(keys, (std::vector<std::string>{"forward down", "forward up"}));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"tilt -0.9"});
}

// Presses are counted by name, not by key. Space and Return both mean "select", so the name goes
// down with the first of them and up only with the last; the second press and the auto-repeat of D
// reach no handler.
TEST_F(HostInputTest, HeldKeysPressOnceWhateverTheRepeatsAndTwinKeys) {
    engine::Director::shared().getKeyDispatcher().addHandler(this, "select", [this](bool down) {
        keys.push_back(down ? "select down" : "select up");
    });
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d, true));
    input.handle(keyEvent(SDL_KEYUP, SDLK_d));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    input.handle(keyEvent(SDL_KEYUP, SDLK_SPACE));
    // Space is up again but Return still holds the name down.
    EXPECT_TRUE(engine::Director::shared().getKeyDispatcher().isKeyDown("select"));
    input.handle(keyEvent(SDL_KEYUP, SDLK_RETURN));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    input.handle(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_EQ(keys, (std::vector<std::string>{"forward down", "forward up", "select down", "select up", "back down",
                                              "back up"}));
}

TEST_F(HostInputTest, WhileABoxHasTheFocusKeysEditItsText) {
    engine::EditBox* box = engine::EditBox::create(engine::Size(200, 50));
    // The box is never added to a scene, so the test keeps its own reference until the release()
    // at the end.
    box->retain();
    box->attachWithIME();
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed array, so the copy is bounded by its size and stays terminated.
    std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", "dad");
    input.handle(typed);
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d));  // a driving key types nothing and drives nothing
    input.handle(keyEvent(SDL_KEYUP, SDLK_d));
    // Takes the last letter off "dad", leaving "da". Had the D press above typed as well, the text
    // would be "dad" here.
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    EXPECT_EQ(box->getText(), "da");
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(engine::Director::shared().getKeyDispatcher().isKeyDown("forward"));

    // Escape lets go of the box without going back; then keys drive again.
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_FALSE(box->isFocused());
    EXPECT_TRUE(keys.empty());
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d));
    EXPECT_EQ(keys, std::vector<std::string>{"forward down"});
    // With the focus gone the same text event is dropped, so the box keeps "da".
    input.handle(typed);
    EXPECT_EQ(box->getText(), "da");
    box->release();
}

// Seven frames give five samples. The first frame sends nothing because no tilt key has been held;
// W gives -0.9 twice, W with S gives 0, S alone gives 0.9, and letting go gives one last level
// sample.
TEST_F(HostInputTest, TiltKeysSendSamplesEveryFrameWhileHeld) {
    input.beforeFrame();
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_w));
    input.beforeFrame();
    input.beforeFrame();
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_s));
    input.beforeFrame();  // both held: level
    input.handle(keyEvent(SDL_KEYUP, SDLK_w));
    input.beforeFrame();
    input.handle(keyEvent(SDL_KEYUP, SDLK_s));
    input.beforeFrame();
    // The level sample is sent once, on the frame after the release. A further frame with no tilt
    // key held stays silent.
    input.beforeFrame();
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"tilt -0.9", "tilt -0.9", "tilt 0.00", "tilt 0.90", "tilt 0.00"}));
}

TEST_F(HostInputTest, FocusAndMinimisingAreTheBackground) {
    struct Case {
        Uint8 away, back;
    } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                 {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                 {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_FOCUS_GAINED}};
    for (const Case& c : cases) {
        // All cases share one input, so each must end in the foreground again for the next to
        // start from the right state.
        lifecycle.clear();
        input.handle(windowEvent(c.away));
        // A window system may report the same change more than once or in several forms, so a
        // repeat must not run the callback again: two events each way still give one "background"
        // and one "foreground".
        input.handle(windowEvent(c.away));
        EXPECT_TRUE(input.inBackground());
        input.handle(windowEvent(c.back));
        input.handle(windowEvent(c.back));
        EXPECT_FALSE(input.inBackground());
        EXPECT_EQ(lifecycle, (std::vector<std::string>{"background", "foreground"}));
    }
}

TEST_F(HostInputTest, GoingAwayLetsGoOfKeysAndFingers) {
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_d));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_w));
    input.beforeFrame();
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 568, 320));
    // The key-up, the cancelled touch and the level tilt all come out of this one event, with no
    // beforeFrame() in between. Otherwise the truck would stay on the pedal and leaning while the
    // program is away.
    input.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(keys, (std::vector<std::string>{"forward down", "forward up"}));
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"tilt -0.9", "began 240,160 id 0", "cancelled 240,160 id 0", "tilt 0.00"}));
    // Input while away is dropped; the key-up of a key let go already is harmless.
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 568, 320));
    input.handle(keyEvent(SDL_KEYUP, SDLK_d));
    input.beforeFrame();
    // Both lists keep the lengths they had on going away, two and four, so the dropped input left
    // no trace.
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(recorder.events.size(), 4u);
}

// SDL sends both a close event and SDL_QUIT when the last window closes. Each one runs the quit
// callback, so that callback has to bear being called twice.
TEST_F(HostInputTest, ClosingTheWindowAsksToQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(input.quitRequested());
    input.handle(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(input.quitRequested());
    input.handle(quit);
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"quit", "quit"}));
}

// The host's own wiring: focus loss stops the frame loop and pauses the sound
// through the application object; focus regained resumes both.
class HostLifecycleTest : public EngineTest {
protected:
    // Gives no frame count, so the host runs for as long as a test calls runFrame().
    HostOptions headlessOptions() {
        HostOptions options;
        options.headless = true;
        options.dataDir = dataDir.path();
        return options;
    }
};

namespace {
// Counts the frames that reach the scene, which tells a stopped loop from one that only draws
// nothing.
class Counter : public engine::Node {
public:
    static Counter* create() {
        auto* node = new Counter();
        node->autorelease();
        return node;
    }
    void update(float) override { ++updates; }
    int updates = 0;
};
} // namespace

TEST_F(HostLifecycleTest, FocusLossStopsUpdatesAndPausesSound) {
    DesktopHost host(headlessOptions());
    Counter* counter = nullptr;
    // The factory runs inside start(), which is when counter gets its value; until then it is
    // null. The scene owns the node, and the test only looks at it.
    host.app().setFirstSceneFactory([&counter] {
        auto* scene = engine::Scene::create();
        counter = Counter::create();
        counter->scheduleUpdate();
        scene->addChild(counter);
        return scene;
    });
    ASSERT_TRUE(host.start());
    ASSERT_NE(counter, nullptr);
    auto& backend = audio();  // the headless host keeps the recording backend
    backend.playBackgroundMusic("/music/theme.mp3", true);
    unsigned effect = backend.playEffect("/sounds/siren.mp3", true);

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(counter->updates, 3);
    backend.clearCalls();

    host.input().handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // runFrame() still returns true in the background. The loop has to go on turning, without
    // updating or drawing, or the event that brings the focus back would never be handled.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(counter->updates, 3);
    EXPECT_EQ(host.framesDrawn(), 3);
    EXPECT_FALSE(engine::Director::shared().isAnimating());
    EXPECT_TRUE(backend.isMusicPaused());
    EXPECT_TRUE(backend.playingEffects().at(effect).paused);
    EXPECT_EQ(backend.calls(), (std::vector<std::string>{"pauseBackgroundMusic", "pauseAllEffects"}));

    backend.clearCalls();
    host.input().handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The count goes on from 3 to 5: the five passes spent in the background are not made up for
    // afterwards.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(counter->updates, 5);
    EXPECT_TRUE(backend.isBackgroundMusicPlaying());
    EXPECT_FALSE(backend.playingEffects().at(effect).paused);
    EXPECT_EQ(backend.calls(), (std::vector<std::string>{"resumeBackgroundMusic", "resumeAllEffects"}));
    EXPECT_EQ(host.finish(), 0);
}

TEST_F(HostLifecycleTest, HeadlessRunsStopAtTheirFrameCount) {
    HostOptions options = headlessOptions();
    options.frames = 7;
    DesktopHost host(options);
    ASSERT_TRUE(host.start());
    int passes = 0;
    while (host.runFrame()) ++passes;
    // The call that draws the seventh and last frame already returns false, so the loop body runs
    // only six times.
    EXPECT_EQ(passes, 6);
    EXPECT_EQ(host.framesDrawn(), 7);
    EXPECT_EQ(host.finish(), 0);
}
