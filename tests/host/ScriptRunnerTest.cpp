// Playing scripts against a running scene through the same input paths as a person.
#include <string>
#include <vector>

#include "EngineTest.h"
#include "HostInput.h"
#include "ScriptRunner.h"
#include "VirtualPad.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace {

// Records what reaches the engine, frame by frame.
class Recorder : public engine::TargetedTouchDelegate, public engine::AccelerometerDelegate {
public:
    // Each entry begins with the number of frames drawn so far, so one string comparison checks
    // what arrived, in which order and on which frame.
    std::vector<std::string> events;
    // Returning true claims the touch, which is why the matching "ended" also arrives here.
    bool onTouchBegan(engine::Touch* touch) override {
        add("began", touch);
        return true;
    }
    void onTouchMoved(engine::Touch* touch) override { add("moved", touch); }
    void onTouchEnded(engine::Touch* touch) override { add("ended", touch); }
    void onTouchCancelled(engine::Touch* touch) override { add("cancelled", touch); }
    void didAccelerate(const engine::Acceleration& a) override {
        // std::to_string writes six decimals and the cut keeps four characters, sign included: 0.9
        // becomes "0.90", but -0.9 becomes "-0.9". Expected strings in the tests must follow this.
        events.push_back(frame() + " tilt " + std::to_string(a.x).substr(0, 4));
    }
    std::string frame() const { return std::to_string(engine::Director::shared().getTotalFrames()); }
    void add(const char* what, engine::Touch* touch) {
        auto p = touch->getLocation();
        // The casts drop any fraction, so a touch at 120.7 would be recorded as 120.
        events.push_back(frame() + " " + what + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
};

// The script's target as the host wires it: into the host's input paths.
class InputTarget : public ScriptRunner::Target {
public:
    // Keeps a reference, so the HostInput has to outlive this target.
    explicit InputTarget(HostInput& input) : input_(input) {}
    void touchBegan(engine::Vec2 p) override { input_.touchBegan(p); }
    void touchEnded(engine::Vec2 p) override { input_.touchEnded(p); }
    void pressKey(const std::string& name) override { input_.pressKey(name); }
    void releaseKey(const std::string& name) override { input_.releaseKey(name); }
    void tilt(double x) override { input_.tilt(x); }
    // Stores the requested name and writes no image, which lets a test check the requests alone.
    void screenshot(const std::string& file) override { screenshots.push_back(file); }
    // The pad's own verdict and error text go back to the runner unchanged. A button that is
    // accepted here reaches the host later, as an SDL event that play() polls.
    bool padButton(const std::string& b, bool down, std::string& error) override { return pad_.setButton(b, down, error); }
    bool padAxis(const std::string& a, double v, std::string& error) override { return pad_.setAxis(a, v, error); }
    void unplugPad() override { pad_.unplug(); }
    const engine::MenuItem* focusedItem() const override { return input_.bindings().focus().focused(); }
    std::vector<std::string> screenshots;

private:
    HostInput& input_;
    VirtualPad pad_;
};

// The class name matters: expect-scene compares it with the script's word, and the anonymous
// namespace appears in the failure text.
class PlayLayerStandIn : public engine::Layer {
public:
    static PlayLayerStandIn* create() {
        auto* layer = new PlayLayerStandIn();
        // The pool takes over the first reference, so callers must not release the layer; adding
        // it to the scene is what keeps it in use.
        layer->autorelease();
        return layer;
    }
};

} // namespace

// Fixture with one running scene that holds the three kinds of target the scripts name: a plain
// node, a menu item and a hidden node. Tests pass a script to play() and then compare what the
// recorder, the activations and the target collected.
class ScriptRunnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& director = engine::Director::shared();
        // The menu is served ahead of this delegate: a tap on the menu item leaves the recorder
        // empty, while a tap on the plain node reaches it.
        director.getTouchDispatcher().addTargetedDelegate(&recorder, 0, true);
        director.getAccelerometer().addDelegate(&recorder);
        auto* scene = engine::Scene::create();
        screen = PlayLayerStandIn::create();
        scene->addChild(screen);
        auto* button = engine::Node::create();
        button->setName("gasButton");
        button->setContentSize(engine::Size(40, 20));
        // A plain node is placed by its lower left corner. With a size of 40 x 20 the centre is
        // 100 + 20 and 50 + 10, the 120,60 that the tap test expects.
        button->setPosition(100, 50);
        screen->addChild(button);
        auto* menu = engine::Menu::create();
        menu->setPosition(200, 100);
        screen->addChild(menu);
        // 60 x 30 points centred on (240, 125).
        auto* item = engine::MenuItem::create([this](engine::Ref*) {
            // The frame number in front shows when the item fired, not just that it did.
            activations.push_back(std::to_string(engine::Director::shared().getTotalFrames()) + " clickedPlay");
        });
        // Scripts find a menu item by this handler name, where a plain node is found by its node
        // name.
        item->setHandlerName("clickedPlay");
        item->setContentSize(engine::Size(60, 30));
        // The item's position is its centre, relative to the menu: 200 + 40 = 240 and 100 + 25 =
        // 125.
        item->setPosition(40, 25);
        menu->addChild(item);
        hidden = engine::Node::create();
        hidden->setName("hiddenButton");
        hidden->setVisible(false);
        screen->addChild(hidden);
        // Starts the scene after its tree is complete, so the first script step can already find
        // all the nodes.
        director.runWithScene(scene);
    }

    // Steps the script and the director until the script stops.
    ScriptRunner::State play(const std::string& text, int maxFrames = 1000) {
        std::string error;
        auto script = Script::parse(text, error);
        EXPECT_TRUE(script) << error;
        // A script that does not parse counts as failed and gets no runner; the parser's message
        // is reported by the check above.
        if (!script) return ScriptRunner::State::Failed;
        // The runner is kept in the fixture so that a test can read failure() after play()
        // returns. Its step length equals the frame time passed to drawFrame, so script seconds
        // turn into frames at 60 a second.
        runner = std::make_unique<ScriptRunner>(std::move(*script), target, 1.0f / 60);
        // The limit ends a script that would go on too long. The state returned is then still
        // Running, which matches neither Finished nor Failed in a test.
        for (int i = 0; i < maxFrames; ++i) {
            // The step comes before the frame is drawn, so the first command acts at frame 0. The
            // step that ends the script draws no further frame.
            ScriptRunner::State state = runner->step();
            if (state != ScriptRunner::State::Running) return state;
            // The controller's events, as the host's loop takes them.
            SDL_Event event;
            while (SDL_PollEvent(&event)) input.handle(event);
            // Runs after the script's input and the SDL events have been taken in, so both can
            // count for the frame drawn next.
            input.beforeFrame();
            engine::Director::shared().drawFrame(1.0f / 60);
        }
        return runner->state();
    }

    Recorder recorder;
    std::vector<std::string> activations;
    HostInput input{HostInput::Callbacks{}};
    // Declared after input, whose reference it keeps, and before runner, which is given this
    // target. Members are destroyed in reverse order, so the runner goes first.
    InputTarget target{input};
    std::unique_ptr<ScriptRunner> runner;
    engine::Node* screen = nullptr;
    engine::Node* hidden = nullptr;
};

// A tap is down for one frame: it begins in the step at frame 0 and ends in the step at frame 1.
TEST_F(ScriptRunnerTest, TapByMemberNameTouchesTheNodeCentreForOneFrame) {
    EXPECT_EQ(play("tap gasButton"), ScriptRunner::State::Finished);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"0 began 120,60", "1 ended 120,60"}));
}

// The item fires on release, hence frame 1 and not frame 0.
TEST_F(ScriptRunnerTest, TapByHandlerNamePressesTheMenuItem) {
    EXPECT_EQ(play("tap clickedPlay"), ScriptRunner::State::Finished);
    EXPECT_EQ(activations, (std::vector<std::string>{"1 clickedPlay"}));
    EXPECT_TRUE(recorder.events.empty());  // the menu kept the touch
}

// At 60 frames a second the wait lasts 30 frames and the hold 60. A command starts in the same
// step in which the one before it ends, so frames 31 and 91 both show an "ended" followed by a
// "began".
TEST_F(ScriptRunnerTest, WaitsCountFramesAndHoldsLastTheirTime) {
    EXPECT_EQ(play("wait 0.5\ntap 10 20\nhold 30 40 1\ntap 1 1"), ScriptRunner::State::Finished);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"30 began 10,20", "31 ended 10,20", "31 began 30,40",
                                                         "91 ended 30,40", "91 began 1,1", "92 ended 1,1"}));
}

// The wait of 0.1 seconds is 6 frames, so the key goes down at frame 0 and up at frame 6. The
// handler's lines show the changes, and isKeyDown shows that no held state is left behind.
TEST_F(ScriptRunnerTest, KeysGoToTheNamedKeyHandlers) {
    std::vector<std::string> keys;
    engine::Director::shared().getKeyDispatcher().addHandler(this, "forward", [&](bool down) {
        keys.push_back(std::to_string(engine::Director::shared().getTotalFrames()) + (down ? " down" : " up"));
    });
    EXPECT_EQ(play("key forward down\nwait 0.1\nkey forward up"), ScriptRunner::State::Finished);
    EXPECT_EQ(keys, (std::vector<std::string>{"0 down", "6 up"}));
    EXPECT_FALSE(engine::Director::shared().getKeyDispatcher().isKeyDown("forward"));
}

// Each wait here is 3 frames. The single tilt gives one sample at frame 0; the key held from frame
// 3 gives samples at 3, 4 and 5; its release at frame 6 sends one zero, and the last wait adds
// nothing.
TEST_F(ScriptRunnerTest, TiltSendsOneSampleAndTiltKeysSendOneAFrame) {
    EXPECT_EQ(play("tilt 0.9\nwait 0.05\nkey tiltUp down\nwait 0.05\nkey tiltUp up\nwait 0.05"),
              ScriptRunner::State::Finished);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"0 tilt 0.90", "3 tilt -0.9", "4 tilt -0.9", "5 tilt -0.9",
                                                         "6 tilt 0.00"}));
}

TEST_F(ScriptRunnerTest, ScreenshotsAreHandedToTheHost) {
    EXPECT_EQ(play("screenshot a.png\nwait 0.1\nscreenshot b.png"), ScriptRunner::State::Finished);
    EXPECT_EQ(target.screenshots, (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(ScriptRunnerTest, ExpectSceneComparesTheRunningScreensClass) {
    EXPECT_EQ(play("expect-scene PlayLayerStandIn"), ScriptRunner::State::Finished);
    EXPECT_EQ(play("wait 0.1\n\nexpect-scene MainLayer\ntap 1 1"), ScriptRunner::State::Failed);
    EXPECT_EQ(runner->failure(),
              "script line 3: expect-scene MainLayer: the running screen is (anonymous namespace)::PlayLayerStandIn");
    EXPECT_TRUE(recorder.events.empty());  // nothing after the failing line ran
}

// The arrows and a controller (a virtual one SDL reports like a plugged-in pad)
// move the focus and press the focused button, as the keyboard's select does.
TEST_F(ScriptRunnerTest, ArrowsAndAControllerMoveTheFocusAndPressIt) {
    auto* menu = engine::Menu::create();
    screen->addChild(menu);
    auto* help = engine::MenuItem::create([this](engine::Ref*) { activations.push_back("clickedHelp"); });
    help->setHandlerName("clickedHelp");
    help->setContentSize(engine::Size(60, 30));
    // Placed to the right of clickedPlay, so that right and left move the focus between the two
    // items.
    help->setPosition(400, 125);
    menu->addChild(help);
    // The focus starts on clickedPlay. Right moves it to clickedHelp, which select presses; the
    // pad's left moves it back and its a button presses clickedPlay; the stick then moves it right
    // again. After the unplug, a push on the stick leaves the focus where it was.
    EXPECT_EQ(play("wait 0.05\nexpect-focus clickedPlay\nkey right down\nkey right up\nexpect-focus clickedHelp\n"
                   "key select down\nwait 0.05\nkey select up\nwait 0.05\n"
                   "pad dpleft down\nwait 0.05\npad dpleft up\nwait 0.05\nexpect-focus clickedPlay\n"
                   "pad a down\nwait 0.05\npad a up\nwait 0.05\n"
                   "axis leftx 0.9\nwait 0.05\naxis leftx 0\nwait 0.05\nexpect-focus clickedHelp\n"
                   "pad unplug\nwait 0.05\naxis lefty -1\nwait 0.05\nexpect-focus clickedHelp\n"),
              ScriptRunner::State::Finished)
        << runner->failure();
    EXPECT_EQ(activations.size(), 2u);
    // clickedPlay records a frame number before its name, which is cut off at the first space
    // because the exact frame does not matter here. clickedHelp records its bare name.
    EXPECT_EQ(activations.back().substr(activations.back().find(' ') + 1), "clickedPlay");
    EXPECT_EQ(activations.front(), "clickedHelp");

    // The focus belongs to the fixture's input and not to the runner, so it is still on
    // clickedHelp when a second script starts.
    EXPECT_EQ(play("expect-focus clickedPlay"), ScriptRunner::State::Failed);
    EXPECT_EQ(runner->failure(), "script line 1: expect-focus clickedPlay: the focus is on clickedHelp");
}

TEST_F(ScriptRunnerTest, AnEmptySceneAnswersToItsOwnClass) {
    // With no layer inside, the scene itself is the running screen. The short wait in the script
    // draws a frame before the class is checked.
    engine::Director::shared().replaceScene(engine::Scene::create());
    EXPECT_EQ(play("wait 0.02\nexpect-scene Scene\nexpect-scene engine::Scene"), ScriptRunner::State::Finished);
}

TEST_F(ScriptRunnerTest, TappingAnUnknownOrHiddenNodeFails) {
    struct Case {
        const char* script;
        const char* failure;
    } cases[] = {
        {"tap nowhere", "script line 1: tap nowhere: no visible node or menu item named nowhere in the running scene"},
        {"hold hiddenButton 1", "script line 1: hold hiddenButton 1: no visible node or menu item named hiddenButton"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c.script), ScriptRunner::State::Failed);
        // rfind from position 0 that returns 0 means "starts with", so a case may give just the
        // beginning of the message.
        EXPECT_EQ(runner->failure().rfind(c.failure, 0), 0u) << runner->failure();
    }
    // A node inside a hidden parent is hidden too.
    auto* child = engine::Node::create();
    child->setName("innerButton");
    // The child's own visible flag is left alone; it is the parent's that hides it.
    hidden->addChild(child);
    EXPECT_EQ(play("tap innerButton"), ScriptRunner::State::Failed);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ScriptRunnerTest, TypingGoesToTheFocusedBoxAndTextsAreCompared) {
    engine::EditBox* box = engine::EditBox::create(engine::Size(200, 50));
    box->setName("nameBox");
    screen->addChild(box);
    // The bitmap font is looked up through these paths, so they have to be set before the label is
    // created.
    engine::FileUtils::shared().setSearchPaths({"published"});
    engine::FileUtils::shared().setSearchResolutionsOrder({"sd"});
    auto* score = engine::LabelBMFont::create("1,234", "fonts/small.fnt");
    // Stops the test if the font could not be loaded, before the pointer is used.
    ASSERT_NE(score, nullptr);
    score->setName("scoreLabel");
    screen->addChild(score);
    auto* error = engine::LabelTTF::create("", "fonts/arial.ttf", 12);
    error->setName("errorLabel");
    screen->addChild(error);

    // Run before the box has the keyboard focus, to show that typing then fails instead of being
    // dropped silently.
    EXPECT_EQ(play("type Dusty"), ScriptRunner::State::Failed);
    EXPECT_EQ(runner->failure(), "script line 1: type Dusty: no edit box has the keyboard focus");

    box->attachWithIME();
    // One space ends the word "type" and the rest is typed as it stands, so the second line types
    // " Rhodes" with its leading space. The last line gives no text and so expects an empty label.
    EXPECT_EQ(play("type Dusty\ntype  Rhodes\nexpect-text nameBox Dusty Rhodes\nexpect-text scoreLabel 1,234\n"
                   "expect-text errorLabel"),
              ScriptRunner::State::Finished)
        << runner->failure();
    EXPECT_EQ(box->getText(), "Dusty Rhodes");

    struct Case {
        const char* script;
        const char* failure;
    } cases[] = {
        {"expect-text scoreLabel 1234", "script line 1: expect-text scoreLabel 1234: scoreLabel shows \"1,234\""},
        {"expect-text gasButton go", "script line 1: expect-text gasButton go: gasButton is not a label"},
        {"expect-text hiddenButton x", "script line 1: expect-text hiddenButton x: no visible node named hiddenButton"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c.script), ScriptRunner::State::Failed) << c.script;
        EXPECT_EQ(runner->failure().rfind(c.failure, 0), 0u) << runner->failure();
    }
    // Gives up the keyboard focus that the test took.
    box->detachWithIME();
}

// The whole last part of the name has to match, not just its end: "Layer" does not match
// MainLayer. A namespace in the expected name is compared too, and an empty actual name does not
// match.
TEST(ScriptRunnerClassNames, MatchWithOrWithoutNamespace) {
    struct Case {
        const char* actual;
        const char* expected;
        bool matches;
    } cases[] = {{"MainLayer", "MainLayer", true},   {"engine::Scene", "Scene", true},
                 {"engine::Scene", "engine::Scene", true}, {"MainLayer", "MapLayer", false},
                 {"MainLayer", "Layer", false},      {"", "MainLayer", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ScriptRunner::classMatches(c.actual, c.expected), c.matches) << c.actual << " vs " << c.expected;
}
