/*
 * Walks through the main menu and its help and credits overlays as a player would, checking which
 * screen, text, sound or host call comes out. A test puts a screen on the stage with show, lets
 * its entering timeline run out with settle, taps a node by name and then looks at running(). Help
 * and credits lie over the main menu as children of it, so running() stays the MainLayer while
 * they are open and their fixtures hand back the overlay itself. Audio calls, host calls and
 * analytics entries pile up in shared recorders, so a test clears them right before the step it
 * measures.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "screens/ConfirmLayer.h"
#include "screens/CreditsLayer.h"
#include "screens/HelpLayer.h"
#include "shell/ControlNames.h"
#include "engine/ui/LabelTTF.h"
#include "screens/LeaderboardLayer.h"
#include "screens/MainLayer.h"
#include "screens/MapLayer.h"
#include "HostInput.h"
#include "MenuTest.h"
#include "RecordingHostChannel.h"
#include "screens/PrePlayLayer.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"

namespace {

class MainMenuTest : public MenuTest {};

TEST_F(MainMenuTest, PlayGoesToTheMap) {
    show(MainLayer::createLayer());
    settle();
    // The tap comes only after settle, so that the entering timeline no longer holds back the
    // buttons. The second settle gives the change of scene time to happen.
    tapNamed(running(), "playBtn");
    settle();
    EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);
}

TEST_F(MainMenuTest, MusicStartsOnceAndOnlyWhenSwitchedOn) {
    show(MainLayer::createLayer());
    EXPECT_TRUE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(engine::AudioEngine::shared().getBackgroundMusicVolume(), 0.5f);
    // Empties the record, so the loop below judges only what the second showing of the menu asks
    // of the audio.
    audio().clearCalls();
    // Coming back to the menu does not restart it.
    show(MainLayer::createLayer());
    for (const std::string& call : audio().calls()) EXPECT_EQ(call.find("playBackgroundMusic"), std::string::npos) << call;

    // The music from the first showing is still playing and has to be stopped by hand. Otherwise
    // the last expectation would see that old music instead of the effect of the setting.
    engine::AudioEngine::shared().stopBackgroundMusic();
    store().setBoolForKey("backgroundMusic", false);
    show(MainLayer::createLayer());
    EXPECT_FALSE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
}

TEST_F(MainMenuTest, TheLeaderboardExitComesBackToTheMainMenu) {
    show(MainLayer::createLayer());
    settle();
    tapNamed(running(), "leaderboardsBtn");
    settle();
    auto* page = dynamic_cast<LeaderboardLayer*>(running());
    ASSERT_NE(page, nullptr);
    // The page carries the name of the screen it was opened from, and the close button is expected
    // to lead back to that screen.
    EXPECT_EQ(page->getOrigin(), "Main");
    tapNamed(page, "closeBtn");
    settle();
    EXPECT_NE(dynamic_cast<MainLayer*>(running()), nullptr);
}

TEST_F(MainMenuTest, ThreeButtonsHandOverToTheHost) {
    // Made before the menu and kept until the test ends, so what the buttons hand over during the
    // loop lands in this one list.
    RecordingHostChannel host;
    show(MainLayer::createLayer());
    settle();
    struct Case {
        const char* button;
        std::string argument;  // a text the host is handed
    };
    for (const Case& c : {Case{"moreGamesBtn", "String:more_games"},
                          Case{"fbBtn", std::string("String:") + MainLayer::socialPageUrl()},
                          Case{"videoBtn", "String:published/videos/test"}}) {
        SCOPED_TRACE(c.button);
        // Drops the calls of the button before, which would otherwise still be in the list when
        // this one is judged.
        host.clear();
        tapNamed(running(), c.button);
        // The web page opens outside the game: only once the player says so.
        if (ConfirmLayer* question = ConfirmLayer::showingOver(running())) {
            // Only the web page may ask first. A question raised by one of the other two buttons
            // fails here.
            EXPECT_EQ(std::string(c.button), "fbBtn");
            // While the question is open nothing may have reached the host. The call is due only
            // after the confirming tap below.
            EXPECT_TRUE(host.calls().empty());
            tapNamed(question, ConfirmLayer::kConfirmHandler);
            stepFrames(1);
        }
        // Looks for the argument in the whole list of calls, so neither the method's name nor the
        // argument's position is fixed by this test. On a failure the last method called is
        // printed as a hint.
        bool handed = false;
        for (const auto& call : host.calls())
            for (const std::string& arg : call.args) handed |= arg == c.argument;
        EXPECT_TRUE(handed) << (host.calls().empty() ? "no call" : host.calls().back().method);
        EXPECT_NE(dynamic_cast<MainLayer*>(running()), nullptr);  // the menu stays
    }
}

// A host that only stands in for a service (the desktop: no video player, no
// advertising) has its button hidden and out of the focus' reach; the web page
// asks first, and Stay opens nothing.
TEST_F(MainMenuTest, ButtonsOfServicesTheHostLacksAreHidden) {
    RecordingHostChannel host;
    // The services are withheld before the menu is created, so that it is built for a host without
    // them.
    host.withhold(HostService::Video);
    host.withhold(HostService::MoreGames);
    show(MainLayer::createLayer());
    settle();
    for (const char* name : {"videoBtn", "moreGamesBtn"}) {
        engine::Node* button = running()->findDescendantByName(name);
        // The button stays in the tree and is merely invisible, so finding no node at all is a
        // failure too.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isVisible()) << name;
        for (engine::MenuItem* item : engine::FocusNavigator::candidates(running())) EXPECT_NE(item, button) << name;
    }
    EXPECT_TRUE(running()->findDescendantByName("fbBtn")->isVisible());
    tapNamed(running(), "fbBtn");
    // No frame runs between the tap and this lookup: the question has to be up as soon as the
    // touch ends.
    ConfirmLayer* question = ConfirmLayer::showingOver(running());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getQuestion(), "Open the Ridgehaul page in your web browser?");
    tapNamed(question, ConfirmLayer::kCancelHandler);
    stepFrames(1);
    EXPECT_EQ(ConfirmLayer::showingOver(running()), nullptr);
    // Covers the whole test: neither asking the question nor answering it with cancel may hand
    // anything to the host.
    EXPECT_TRUE(host.calls().empty());
}

// Each screen logs its page event followed by a page view once its file is read.
TEST_F(MainMenuTest, ScreensLogTheirPage) {
    struct Case {
        const char* event;
        // A std::function lets lambdas that return different layer classes share one table, since
        // each pointer converts to engine::Layer*.
        std::function<engine::Layer*()> create;
    };
    const Case cases[] = {
        {"Page_Main", [] { return MainLayer::createLayer(); }},
        {"Page_Help", [] { return HelpLayer::createLayer(); }},
        {"Page_Credits", [] { return CreditsLayer::createLayer(); }},
        {"Page_PrePlay", [] { return PrePlayLayer::createLayer(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Entries of the screen before would otherwise remain and could be found in place of this
        // one's.
        engine::Analytics::shared().clear();
        engine::Layer* screen = c.create();
        ASSERT_NE(screen, nullptr);
        // Read before the screen is put on the stage, so the entries have to come from creating it
        // and not from entering a scene.
        const auto& entries = engine::Analytics::shared().entries();
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == c.event; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->kind, "event");
        // Makes sure there is an entry after the event before the next line dereferences it. A
        // page view logged elsewhere in the list does not count; it must follow directly.
        ASSERT_NE(it + 1, entries.end());
        EXPECT_EQ((it + 1)->kind, "pageView");
        show(screen);  // the stage takes it over and releases it with the scene
        engine::Director::shared().reset();
    }
}

// Opens the help from the menu's own button and finds it again by type among the children of the
// running screen.
class HelpTest : public MenuTest {
protected:
    // Gives null when the tap brought up no help, so callers assert on the result before using it.
    HelpLayer* openHelp() {
        show(MainLayer::createLayer());
        settle();
        tapNamed(running(), "helpBtn");
        settle();
        return shownHelp();
    }
    // Null means that no help lies over the menu, which is also how a test recognises that it was
    // closed. It needs a screen on the stage, because running() is used without a check.
    HelpLayer* shownHelp() {
        for (engine::Node* child : running()->getChildren())
            if (auto* help = dynamic_cast<HelpLayer*>(child)) return help;
        return nullptr;
    }
};

TEST_F(HelpTest, PrevOnTheFirstPageKeepsThePreviousButtonHidden) {
    HelpLayer* help = openHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->getPrevButton()->isVisible());
    // The handler is called directly because the button is hidden on this page. The step must stay
    // at 1 and not fall to 0.
    help->onClickedPrev(nullptr);
    EXPECT_EQ(help->getStep(), 1);
    EXPECT_FALSE(help->getPrevButton()->isVisible());
    // The timeline still named is the first page's, so the refused step has not started another
    // one.
    EXPECT_EQ(help->getAnimationManager()->getRunningTimelineName(), "Step 1");
}

// The last page ends with Done where the others have Next; Done closes the help.
TEST_F(HelpTest, NextWalksTheSixPagesAndDoneClosesOnTheLast) {
    HelpLayer* help = openHelp();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->getDoneButton(), nullptr);
    EXPECT_TRUE(help->getNextButton()->isVisible());
    EXPECT_FALSE(help->getDoneButton()->isVisible());
    engine::Node* pages = help->findDescendantByName("helpPages");
    // Five taps lead from page 1 to page 6. On pages 2 to 5 Next is visible and Done hidden; on
    // page 6, where page < 6 turns false, the two swap.
    for (int page = 2; page <= 6; ++page) {
        tapNamed(help, "nextBtn");
        settle(20);
        EXPECT_EQ(help->getStep(), page);
        EXPECT_TRUE(help->getPrevButton()->isVisible());
        EXPECT_EQ(help->getNextButton()->isVisible(), page < 6) << page;
        EXPECT_EQ(help->getDoneButton()->isVisible(), page == 6) << page;
        // Checks the six pages each time, so a page left visible under the new one is caught as
        // well.
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(pages->findDescendantByName("helpPage" + std::to_string(i))->isVisible(), i == page) << page;
    }
    // Back a page brings Next back.
    help->onClickedPrev(nullptr);
    settle(20);
    EXPECT_TRUE(help->getNextButton()->isVisible());
    EXPECT_FALSE(help->getDoneButton()->isVisible());
    // Returns from page 5 to page 6, since Done is visible only there.
    tapNamed(help, "nextBtn");
    settle(20);
    tapNamed(help, "doneBtn");
    settle();
    // The overlay has to be gone from the menu's children, not just hidden.
    EXPECT_EQ(shownHelp(), nullptr);
}

// The pages tell the truth for the device in use and about the police car.
TEST_F(HelpTest, ThePagesNameTheDevicesControlsAndThePoliceAsItDrives) {
    // The names in use are shared by the whole program, so a copy is kept here and put back after
    // the loop.
    const ControlNames saved = ControlNames::current();
    struct Case {
        ControlNames controls;
        // Pieces of text that must appear and pieces that must not. The second list catches touch
        // wording left over when keys are in use.
        std::vector<std::string> said, notSaid;
    };
    ControlNames keys;
    keys.forward = "D";
    keys.reverse = "A";
    keys.tilt = "Press W or S";
    keys.pause = "Escape";
    const Case cases[] = {
        {ControlNames::touch(), {"Hold the right pedal", "the left pedal", "Tilt the device", "The pause button"}, {}},
        {keys, {"Hold D to drive forward", "A to back up", "Press W or S to tip", "Escape pauses the run"},
         {"pedal", "Tilt the device"}},
    };
    for (const Case& c : cases) {
        // Set before the help is opened, so that its text is made from this case's names.
        ControlNames::setCurrent(c.controls);
        HelpLayer* help = openHelp();
        ASSERT_NE(help, nullptr);
        ASSERT_NE(help->getControlsText(), nullptr);
        const std::string shown = help->getControlsText()->getString();
        // Ties the label to drivingText, while the word lists below tie that text to actual
        // phrases. Either check alone would let a wrong text through if both sides changed
        // together or the label went its own way.
        EXPECT_EQ(shown, HelpLayer::drivingText(c.controls));
        for (const std::string& words : c.said) EXPECT_NE(shown.find(words), std::string::npos) << words << " in " << shown;
        for (const std::string& words : c.notSaid) EXPECT_EQ(shown.find(words), std::string::npos) << words << " in " << shown;
        engine::Director::shared().reset();
    }
    ControlNames::setCurrent(saved);

    HelpLayer* help = openHelp();
    ASSERT_NE(help, nullptr);
    std::string police;
    // Joins the labels lying directly on page 4, each ended by a line break. A phrase searched for
    // below must therefore stand within a single label.
    for (engine::Node* node : help->findDescendantByName("helpPage4")->getChildren())
        if (auto* text = dynamic_cast<engine::LabelTTF*>(node)) police += text->getString() + "\n";
    EXPECT_NE(police.find("keeps its distance until your first checkpoint, then gives chase"), std::string::npos) << police;
    EXPECT_EQ(police.find("from the start"), std::string::npos) << police;
}

// The power-ups page says how to fire each one on the device in use.
TEST_F(HelpTest, ThePowerUpsPageSaysHowToFireEachOneOnTheDevice) {
    const ControlNames saved = ControlNames::current();
    // Sets only the names this page uses. The verb is separate from the control, which gives
    // "press E to fire nitrous" here and "tap the nitrous button to fire nitrous" for touch.
    ControlNames keys;
    keys.press = "press";
    keys.nitrous = "E";
    keys.doubler = "R";
    keys.wrench = "T";
    ControlNames pad;
    pad.press = "press";
    pad.nitrous = "the left shoulder button";
    pad.doubler = "the right shoulder button";
    pad.wrench = "Y";
    const struct {
        ControlNames controls;
        std::vector<std::string> said;
    } cases[] = {
        {ControlNames::touch(),
         {"tap the nitrous button to fire nitrous", "the doubler button for the doubler",
          "the wrench button for the wrench"}},
        {keys, {"press E to fire nitrous", "R for the doubler", "T for the wrench"}},
        {pad, {"press the left shoulder button to fire nitrous", "the right shoulder button for the doubler",
               "Y for the wrench"}},
    };
    for (const auto& c : cases) {
        ControlNames::setCurrent(c.controls);
        HelpLayer* help = openHelp();
        ASSERT_NE(help, nullptr);
        ASSERT_NE(help->getPowerUpsText(), nullptr);
        // The text has to be a child of page 5 itself, so that it appears and disappears with that
        // page.
        ASSERT_EQ(help->getPowerUpsText()->getParent(), help->findDescendantByName("helpPage5"));
        const std::string shown = help->getPowerUpsText()->getString();
        EXPECT_EQ(shown, HelpLayer::powerUpsText(c.controls));
        // This sentence does not depend on the controls and is expected for each of the three
        // devices.
        EXPECT_NE(shown.find("doubles the coins of the next checkpoint"), std::string::npos) << shown;
        for (const std::string& words : c.said) EXPECT_NE(shown.find(words), std::string::npos) << words << " in " << shown;
        engine::Director::shared().reset();
    }
    ControlNames::setCurrent(saved);
}

TEST_F(HelpTest, ButtonsWaitForTheEnteringTimeline) {
    show(MainLayer::createLayer());
    settle();
    tapNamed(running(), "helpBtn");
    // A single frame puts the overlay on the stage but leaves its entering timeline running, which
    // is the state under test.
    stepFrames(1);
    HelpLayer* help = shownHelp();
    ASSERT_NE(help, nullptr);
    tapNamed(help, "nextBtn");
    EXPECT_EQ(help->getStep(), 1);
    // The menu under the overlay hears nothing either.
    tapNamed(running(), "playBtn");
    // Serves two ends: the timeline finishes, and a play tap that had wrongly got through would
    // have time to replace the menu before the next check.
    settle();
    EXPECT_NE(dynamic_cast<MainLayer*>(running()), nullptr);
    // The same tap that was ignored above now counts, and the step changes at once without another
    // frame.
    tapNamed(help, "nextBtn");
    EXPECT_EQ(help->getStep(), 2);
}

class CreditsTest : public MenuTest {
protected:
    // Puts the overlay straight onto the settled menu instead of pressing a button. It returns
    // without settling, so a test can look at the text before the overlay has come in. Null means
    // the layer could not be created.
    CreditsLayer* openCredits() {
        show(MainLayer::createLayer());
        settle();
        CreditsLayer* credits = CreditsLayer::createLayer();
        if (!credits) return nullptr;
        running()->addChild(credits, 100);
        return credits;
    }
};

TEST_F(CreditsTest, TheTextStartsAtTheTopAndScrollsOnceTheOverlayIsIn) {
    CreditsLayer* credits = openCredits();
    ASSERT_NE(credits, nullptr);
    engine::ScrollView* view = credits->getScrollView();
    ASSERT_NE(view, nullptr);
    // The offset runs from this negative value, with the first lines in view, up to 0, with the
    // last lines in view. Scrolling down the text therefore raises y.
    float top = view->getMinContainerOffset().y;
    ASSERT_LT(top, 0);  // the text is taller than the view
    EXPECT_FLOAT_EQ(view->getContentOffset().y, top);
    settle();
    EXPECT_EQ(view->getTouchPriority(), -130);

    // Dragging up reveals the lines further down.
    auto& touches = engine::Director::shared().getTouchDispatcher();
    // The dispatcher takes world points, so a point inside the view is converted first.
    engine::Vec2 start = view->convertToWorldSpace(engine::Vec2(150, 60));
    touches.touchBegan(3, start);
    // Eight moves of 10 points make a drag of 80 upwards under the same touch number.
    for (int i = 1; i <= 8; ++i) touches.touchMoved(3, start + engine::Vec2(0, 10.0f * i));
    touches.touchEnded(3, start + engine::Vec2(0, 80));
    settle();
    // Asks for more than 40 of the 80 points dragged, not for an exact place, and for no overshoot
    // past the end at 0.
    EXPECT_GT(view->getContentOffset().y, top + 40);
    EXPECT_LE(view->getContentOffset().y, 0);

    tapNamed(credits, "closeCreditsBtn");
    settle();
    // Closing takes the panel out of the tree, while the menu underneath stays the running screen.
    EXPECT_EQ(running()->findDescendantByName("creditsPanel"), nullptr);
    EXPECT_NE(dynamic_cast<MainLayer*>(running()), nullptr);
}

// The text is read to its end with the keys and the wheel too, through the
// desktop host's input; a bar beside it says how much more there is and where
// the reader stands.
TEST_F(CreditsTest, ArrowsAndTheWheelScrollAndTheSignsShowThereIsMore) {
    CreditsLayer* credits = openCredits();
    ASSERT_NE(credits, nullptr);
    settle();
    engine::ScrollView* view = credits->getScrollView();
    ASSERT_NE(credits->getScrollBar(), nullptr);
    EXPECT_TRUE(credits->getScrollBar()->isVisible());
    // scrolled() gives the reader's place as a share: 0 at the first line, 1 at the end of the
    // text.
    EXPECT_FLOAT_EQ(credits->scrolled(), 0);
    // The bar's first child is the thumb. Its y falls as the reader moves on and is 0 at the end.
    engine::Node* thumb = credits->getScrollBar()->getChildren().at(0);
    const float thumbAtTop = thumb->getPositionY();
    EXPECT_LT(thumb->getContentSize().height, view->getContentSize().height) << "the thumb says how much there is";

    HostInput input({});
    // The key stays down over the following frames, since scrolling goes on for as long as it is
    // held.
    input.pressKey("down");
    stepFrames(30);
    EXPECT_GT(credits->scrolled(), 0.05f);
    EXPECT_LT(thumb->getPositionY(), thumbAtTop) << "the thumb follows";
    // Holds the key for another 600 frames so that the text runs into its end, where it has to
    // stop at exactly 1.
    stepFrames(600);
    input.releaseKey("down");
    stepFrames(1);
    EXPECT_FLOAT_EQ(credits->scrolled(), 1) << "to the end, no further";
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
    EXPECT_FLOAT_EQ(thumb->getPositionY(), 0) << "the thumb at the bottom of its track";

    // Goes all the way back, because the wheel's distance below is measured from the top.
    input.pressKey("up");
    stepFrames(600);
    input.releaseKey("up");
    stepFrames(1);
    EXPECT_FLOAT_EQ(credits->scrolled(), 0);

    // The wheel over the text: a notch towards the player goes down it.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    const engine::Vec2 over = view->convertToWorldSpace(engine::Vec2(150, 100));
    engine::Director& director = engine::Director::shared();
    const engine::Size frame = director.getFrameSize(), design = director.getWinSize();
    // Turns a design point into a window pixel. SDL counts y from the top and the design from the
    // bottom, hence the subtraction. With a 960x640 window over a 480x320 design, y 100 would
    // become (320 - 100) * 640 / 320 = 440.
    motion.motion.x = static_cast<int>(over.x * frame.width / design.width);
    motion.motion.y = static_cast<int>((design.height - over.y) * frame.height / design.height);
    input.handle(motion);
    input.handle(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A negative y in SDL is the wheel turned towards the player, here by two notches.
    wheel.wheel.y = -2;
    input.handle(wheel);
    stepFrames(1);
    // Measured from the top offset, two notches are two wheel steps. Half a point of slack is
    // allowed.
    EXPECT_NEAR(view->getContentOffset().y - view->getMinContainerOffset().y, 2 * HostInput::kWheelStep, 0.5f);
}

} // namespace
