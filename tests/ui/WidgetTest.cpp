/*
 * Exercises the progress bar, scroll view, edit box and particle system by driving them as a
 * running game would: a scene is run, touches go in through the director's dispatcher, and
 * stepFrames moves time on in sixtieths of a second. Expected values are worked out from sizes,
 * durations and rates set in each test, so changing one of those numbers means working out the
 * checks again. A scroll view subclass and a recording delegate stand in for the code a game would
 * supply. The director and the caches are shared, so the base fixture empties the texture and
 * frame caches around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTest.h"
#include "engine/core/Random.h"
#include "engine/input/Touch.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/LabelTTF.h"

using namespace engine;

class WidgetTest : public UiTest {
protected:
    // Makes an empty scene the running one and hands it back to be filled. Tests that step frames
    // or send touches call this first, because actions, blinking and touch handling are exercised
    // on nodes added to the running scene.
    Scene* runScene() {
        Scene* scene = Scene::create();
        Director::shared().runWithScene(scene);
        return scene;
    }
    TouchDispatcher& touches() { return Director::shared().getTouchDispatcher(); }
};

// Progress bar.

TEST_F(WidgetTest, ProgressPercentageIsClamped) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("white.png"));
    // Values below 0 or above 100 are pulled to the nearer end, so -5 is kept as 0 and 250 as 100,
    // while those inside the range stay as given.
    const std::pair<float, float> cases[] = {{-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}, {250, 100}};
    for (auto [given, kept] : cases) {
        bar->setPercentage(given);
        EXPECT_FLOAT_EQ(bar->getPercentage(), kept) << given;
    }
}

TEST_F(WidgetTest, HorizontalBarFromTheLeftShowsItsPercentageOfTheWidth) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("white.png"));
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(25);
    EXPECT_EQ(bar->shownFraction(), Rect(0, 0, 0.25f, 1));
    bar->setMidpoint(Vec2(1, 0));  // from the right
    EXPECT_EQ(bar->shownFraction(), Rect(0.75f, 0, 0.25f, 1));
    bar->setMidpoint(Vec2(0.5f, 0.5f));  // from the middle out
    EXPECT_EQ(bar->shownFraction(), Rect(0.375f, 0, 0.25f, 1));
}

TEST_F(WidgetTest, ProgressToMovesThePercentageOverItsDuration) {
    Scene* scene = runScene();
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("white.png"));
    scene->addChild(bar);
    bar->setPercentage(20);
    // The action starts from the 20 already set and covers 60 points in one second, a point per
    // frame, so frame 30 stands near 50. The later 31 frames go one past the full second, and the
    // bar must then hold exactly 80.
    bar->runAction(ProgressTo::create(1.0f, 80));
    stepFrames(30);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.5);
    stepFrames(31);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 80);
}

// Scroll view.

// Settles on whole 50-point steps instead of coasting, the way a paging view does.
class SnappingScrollView : public ScrollView {
public:
    // The container is set before its content size, since the size is given through
    // getContainer(). A content height of 400 in a view of 100 lets the vertical offset run from
    // -300 to 0. The view is autoreleased, so a caller that wants to keep it adds it to a scene.
    static SnappingScrollView* create() {
        auto* view = new SnappingScrollView();
        view->setViewSize(Size(100, 100));
        view->setContainer(Layer::create());
        view->getContainer()->setContentSize(Size(100, 400));
        view->setDirection(Direction::Vertical);
        view->autorelease();
        return view;
    }
    void onTouchEnded(Touch* touch) override {
        if (!isTracking(touch)) return;
        // The ending touch is still tracked here, so a size of 1 means it is the last finger. A
        // tap leaves touchMoved_ false and settles nothing.
        if (touches_.size() == 1 && touchMoved_) {
            Vec2 offset = getContentOffset();
            // Rounds to the nearest step: an offset of -260 is -5.2 steps, which becomes -5 and so
            // -250.
            offset.y = std::round(offset.y / 50) * 50;
            setContentOffset(offset, true);
            ++settles;
        }
        // Untracking comes after the settle check, which counts this touch. The drag flags are
        // cleared only when no finger is left, so lifting one of two fingers does not end the
        // drag.
        untrackTouch(touch);
        if (touches_.empty()) dragging_ = touchMoved_ = false;
    }
    // Counts the settles, so a test can tell that the override ran and took its moving branch.
    int settles = 0;
};

// The lowest offset is the view size less the content size: 100 - 300 = -200 and 100 - 400 = -300.
// Without bouncing, an offset outside the range is clamped on being set. With bouncing, it stays
// where it was put until relocateContainer brings it back, here at once because the argument asks
// for no animation.
TEST_F(WidgetTest, ScrollViewOffsetsAndRange) {
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->getContainer()->setContentSize(Size(300, 400));
    EXPECT_EQ(view->getMinContainerOffset(), Vec2(-200, -300));
    EXPECT_EQ(view->getMaxContainerOffset(), Vec2(0, 0));
    view->setBounceable(false);
    view->setContentOffset(Vec2(50, -500));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
    view->setBounceable(true);
    view->setContentOffset(Vec2(20, 20));
    EXPECT_EQ(view->getContentOffset(), Vec2(20, 20));
    view->relocateContainer(false);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

// At sixty frames a second 0.15 s is 9 frames, so 4 frames land in the middle of the move and 10
// in all land after it. The offset read straight after the call is still the old one, as the
// animation moves it only when frames pass.
TEST_F(WidgetTest, AnimatedOffsetArrivesAfterPointOneFiveSeconds) {
    Scene* scene = runScene();
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->getContainer()->setContentSize(Size(100, 400));
    scene->addChild(view);
    view->setContentOffset(Vec2(0, -300), true);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    stepFrames(4);  // 0.067 s
    EXPECT_GT(view->getContentOffset().y, -300);
    EXPECT_LT(view->getContentOffset().y, 0);
    stepFrames(6);  // past 0.15 s
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
}

TEST_F(WidgetTest, DraggedAndReleasedScrollViewSettlesThroughItsTouchEnd) {
    Scene* scene = runScene();
    SnappingScrollView* view = SnappingScrollView::create();
    view->setPosition(10, 10);
    view->setContentOffset(Vec2(0, -300));
    scene->addChild(view);

    // The view covers 10 to 110 on both axes, so this touch is inside. It starts a drag, but does
    // not count as movement until the finger has travelled.
    touches().touchBegan(1, Vec2(50, 50));
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
    touches().touchMoved(1, Vec2(50, 70));
    touches().touchMoved(1, Vec2(50, 90));
    EXPECT_TRUE(view->isTouchMoved());
    // The finger rose 20 points twice, so -300 becomes -260.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -260));  // moved with the finger, only vertically
    touches().touchEnded(1, Vec2(50, 90));
    EXPECT_EQ(view->settles, 1);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
    // Twelve frames are 0.2 s, longer than the 0.15 s animated move to the step at -250.
    stepFrames(12);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -250));
    EXPECT_FALSE(view->isDecelerating());
}

// The finger shifts by 2 and 3 points, too little to become a drag, so the touch end finds
// touchMoved_ false. The second touch at 300, 300 lies outside the 100 by 100 view at the origin
// and must not be tracked at all.
TEST_F(WidgetTest, TapWithoutMovementMovesNothingAndTouchesOutsideAreIgnored) {
    Scene* scene = runScene();
    SnappingScrollView* view = SnappingScrollView::create();
    view->setContentOffset(Vec2(0, -120));
    scene->addChild(view);
    touches().touchBegan(1, Vec2(50, 50));
    touches().touchMoved(1, Vec2(52, 53));  // under the drag threshold
    touches().touchEnded(1, Vec2(52, 53));
    EXPECT_EQ(view->settles, 0);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -120));
    touches().touchBegan(2, Vec2(300, 300));
    EXPECT_TRUE(view->getTrackedTouches().empty());
}

// The finger travels 50 points and leaves the offset at -250, so a final value above that can only
// come from coasting. Four seconds of frames give the coasting and any return from beyond the edge
// time to end, and the result must lie between -300 and 0.
TEST_F(WidgetTest, PlainScrollViewCoastsAndComesBackInsideItsRange) {
    Scene* scene = runScene();
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->getContainer()->setContentSize(Size(100, 400));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContentOffset(Vec2(0, -300));
    scene->addChild(view);
    touches().touchBegan(1, Vec2(50, 10));
    touches().touchMoved(1, Vec2(50, 30));
    touches().touchMoved(1, Vec2(50, 60));
    touches().touchEnded(1, Vec2(50, 60));
    EXPECT_TRUE(view->isDecelerating());
    stepFrames(240);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_LE(view->getContentOffset().y, 0);
    EXPECT_GE(view->getContentOffset().y, -300);
    EXPECT_GT(view->getContentOffset().y, -250);  // it coasted past where the finger left it
}

// Edit box.

// Taking the focus selects what a field already holds: the first key replaces
// it ("root" then "Dusty" gives "Dusty"), later keys add to it, and a delete on
// the selection empties the field. By a touch as by code.
TEST_F(WidgetTest, FocusSelectsAPrefilledTextSoTypingReplacesIt) {
    Scene* scene = runScene();
    EditBox* box = EditBox::create(Size(200, 30), Scale9Sprite::create("white.png"));
    box->setPosition(240, 160);
    scene->addChild(box);
    const struct {
        bool byTouch;
        std::vector<std::string> keys;  // "<" deletes
        const char* result;
    } cases[] = {
        {true, {"D", "usty"}, "Dusty"},
        {false, {"Dusty"}, "Dusty"},
        {true, {"<", "x"}, "x"},
        {false, {"<", "<"}, ""},
    };
    // Each case refills the field while it is unfocused and gives up the focus at its end, so the
    // next one takes the focus anew and selects the text again.
    for (const auto& c : cases) {
        box->setText("root");
        if (c.byTouch) {
            touches().touchBegan(1, Vec2(240, 160));
            touches().touchEnded(1, Vec2(240, 160));
        } else {
            box->attachWithIME();
        }
        ASSERT_TRUE(box->isFocused());
        EXPECT_TRUE(box->isAllSelected());
        for (const std::string& key : c.keys) {
            if (key == "<") EditBox::deleteBackward();
            else EditBox::insertText(key);
            // The first key, typed or deleting, uses up the selection. In the last case the second
            // delete meets an empty field and leaves it empty.
            EXPECT_FALSE(box->isAllSelected());
        }
        EXPECT_EQ(box->getText(), c.result);
        box->detachWithIME();
    }
    // An empty field has nothing to select.
    box->setText("");
    box->attachWithIME();
    EXPECT_FALSE(box->isAllSelected());
    box->detachWithIME();
}

// Writes each callback down in order, with the whole text after a change, so one comparison checks
// both which events came and their sequence.
class RecordingEditDelegate : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { events.push_back("changed " + text); }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
    std::vector<std::string> events;
};

TEST_F(WidgetTest, EditBoxTruncatesAtItsMaximumLength) {
    EditBox* box = EditBox::create(Size(200, 30), Scale9Sprite::create("white.png"));
    box->setMaxLength(5);
    struct Case {
        const char* given;
        const char* kept;
    };
    // The limit counts characters, not bytes: the accented letter is two bytes in UTF-8, so the
    // last case keeps five characters in six bytes. A hex escape runs on through any hex digits,
    // so a letter from a to f straight after \xA9 would become part of it.
    const Case cases[] = {{"abc", "abc"}, {"abcde", "abcde"}, {"abcdefgh", "abcde"}, {"h\xC3\xA9llo w", "h\xC3\xA9llo"}};
    for (const Case& c : cases) {
        box->setText(c.given);
        EXPECT_EQ(box->getText(), c.kept) << c.given;
    }
    // Lowering the limit also cuts text already held, here the five characters left by the last
    // case.
    box->setMaxLength(2);
    EXPECT_EQ(box->getText(), "h\xC3\xA9");
}

TEST_F(WidgetTest, FocusedEditBoxTakesTypedTextUpToItsLimit) {
    Scene* scene = runScene();
    EditBox* box = EditBox::create(Size(200, 30), Scale9Sprite::create("white.png"));
    box->setPosition(240, 160);
    box->setMaxLength(4);
    box->setPlaceHolder("email");
    box->setReturnType(EditBox::ReturnType::Done);
    RecordingEditDelegate delegate;
    box->setDelegate(&delegate);
    scene->addChild(box);

    EXPECT_FALSE(EditBox::insertText("x"));  // nothing focused yet
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    touches().touchBegan(1, Vec2(240, 160));
    touches().touchEnded(1, Vec2(240, 160));
    EXPECT_TRUE(box->isFocused());
    EXPECT_TRUE(EditBox::insertText("ab"));
    // Only "cd" still fits under the limit of 4. The call nevertheless returns true, and the
    // delegate hears of the text as kept, "abcd".
    EXPECT_TRUE(EditBox::insertText("cde"));
    EXPECT_EQ(box->getText(), "abcd");
    EXPECT_TRUE(EditBox::deleteBackward());
    EXPECT_EQ(box->getText(), "abc");
    EXPECT_TRUE(box->getTextLabel()->isVisible());
    // With the Done return type the key also gives up the focus, and the delegate must see the
    // return before the end of editing.
    EXPECT_TRUE(EditBox::returnKey());
    EXPECT_FALSE(box->isFocused());
    const std::vector<std::string> expected = {"begin", "changed ab", "changed abcd", "changed abc", "return", "end"};
    EXPECT_EQ(delegate.events, expected);
    // The delegate is a local of this test while the box sits in the running scene, so the pointer
    // is taken back before the delegate goes.
    box->setDelegate(nullptr);
}

// While it has the focus the field shows a caret after its last character that
// blinks; the hint and the text sit inside the margin.
TEST_F(WidgetTest, FocusedEditBoxShowsABlinkingCaretAtTheInsertionPoint) {
    Scene* scene = runScene();
    EditBox* box = EditBox::create(Size(200, 30), Scale9Sprite::create("white.png"));
    box->setPosition(240, 160);
    box->setPlaceHolder("Your name");
    scene->addChild(box);
    Node* caret = box->getCaret();
    ASSERT_NE(caret, nullptr);
    EXPECT_FALSE(caret->isVisible());
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "Your name");
    EXPECT_GE(box->getPlaceholderLabel()->getPositionX(), 8.0f);
    EXPECT_GE(box->getTextLabel()->getPositionX(), 8.0f);

    box->attachWithIME();
    EXPECT_TRUE(caret->isVisible());
    EXPECT_FLOAT_EQ(caret->getPositionX(), box->getTextLabel()->getPositionX());  // empty: at the margin
    EditBox::insertText("abc");
    // Where the text ends: the label's left edge plus its width. The caret must follow this point
    // when text is added and fall back from it on a delete.
    const float end = box->getTextLabel()->getPositionX() + box->getTextLabel()->getContentSize().width;
    EXPECT_GT(box->getTextLabel()->getContentSize().width, 0.0f);
    EXPECT_NEAR(caret->getPositionX(), end, 0.5f);
    EditBox::deleteBackward();
    EXPECT_LT(caret->getPositionX(), end);

    // On, off and on again at the blink's pace.
    std::vector<bool> seen;
    // Samples the caret every half second. Each sample must differ from the one before, which ties
    // the blink to half a second shown and half a second hidden.
    for (int half = 0; half < 4; ++half) {
        stepFrames(30);
        seen.push_back(caret->isVisible());
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[2], seen[3]);

    box->detachWithIME();
    stepFrames(60);
    EXPECT_FALSE(caret->isVisible());
}

// Particles.

TEST_F(WidgetTest, ParticlesEmitAtTheirRateAndRepeatWithTheSameSeed) {
    // One complete run from a given seed, returning the particles' horizontal positions. The seed
    // is set before anything is created and the director is reset, so nothing from the previous
    // run carries into the next.
    auto run = [this](std::uint32_t seed) {
        Random::shared().setSeed(seed);
        Director::shared().reset();
        Scene* scene = runScene();
        ParticleSystem* ps = ParticleSystem::create(50);
        ps->emissionRate = 20;
        ps->life = 2;
        ps->lifeVar = 0.5f;
        ps->speed = 100;
        ps->speedVar = 30;
        ps->angleVar = 180;
        ps->gravity = Vec2(0, -50);
        scene->addChild(ps);
        stepFrames(60);
        std::vector<float> xs;
        for (const auto& p : ps->getParticles()) xs.push_back(p.position.x);
        return xs;
    };
    std::vector<float> first = run(7), again = run(7), other = run(8);
    // One second at 20 a second gives about 20 particles. The shortest life is 2 - 0.5 = 1.5 s, so
    // none has died, and the capacity of 50 is not reached.
    EXPECT_NEAR(static_cast<float>(first.size()), 20, 1);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(WidgetTest, StoppedParticlesDieOutAndResetStartsOver) {
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::create(100);
    ps->emissionRate = 60;
    ps->life = 0.5f;
    ps->duration = 1.0f;
    ps->setTexture(TextureCache::shared().addImage("white.png"));
    scene->addChild(ps);
    stepFrames(30);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 20);
    // Frame 70 is past the one second of emission. Another 40 frames outlast the half-second life
    // of the last particles, so the count must fall to 0.
    stepFrames(40);  // past its duration
    EXPECT_FALSE(ps->isActive());
    stepFrames(40);
    EXPECT_EQ(ps->getParticleCount(), 0);
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    stepFrames(10);
    EXPECT_GT(ps->getParticleCount(), 0);
    ps->stopSystem();
    // Stopping ends the emission but need not remove living particles, so the count may only stay
    // or shrink from here.
    int left = ps->getParticleCount();
    stepFrames(1);
    EXPECT_LE(ps->getParticleCount(), left);
}

TEST_F(WidgetTest, ParticlesOfOneTextureAreOneDrawCall) {
    NullRenderBackend backend;
    Director::shared().setRenderBackend(&backend);
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::create(30);
    ps->emissionRate = 100;
    ps->life = 5;
    ps->setTexture(TextureCache::shared().addImage("white.png"));
    scene->addChild(ps);
    stepFrames(30);
    // Half a second at 100 a second would make 50 particles, but the capacity holds them at 30,
    // and a life of 5 s keeps them all alive. Each is drawn as two triangles, hence 6 vertices
    // apiece.
    EXPECT_EQ(ps->getParticleCount(), 30);
    EXPECT_EQ(backend.drawCallsLastFrame(), 1);
    EXPECT_EQ(backend.verticesLastFrame(), 30u * 6);
    // The backend is a local, so the director is reset while it still exists.
    Director::shared().reset();
}
