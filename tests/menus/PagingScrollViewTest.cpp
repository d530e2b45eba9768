/*
 * Checks how the paging column turns drags, steps, jumps and keyboard reveals into a selected page
 * and a resting offset. The fixture builds the view from a designer file, runs it in a scene and
 * attaches a recording listener; tests then send touches or call the view directly, and step
 * frames so that the animated move can finish. The selected page and the listener call come at
 * once while the offset arrives frames later, so it matters which checks stand before stepFrames.
 * Offsets are negative and rise towards later pages: page 0 rests at -660, page 9 at -120.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screens/CCPagingScrollView.h"
#include "screens/CCPagingScrollViewListener.h"
#include "screens/CCPagingScrollViewLoader.h"
#include "EngineTest.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/LoaderRegistry.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

struct RecordingListener : CCPagingScrollViewListener {
    void pageSelected(int page) override {
        pages.push_back(page);
        offsetsWhenHeard.push_back(view->getContentOffset().y);
    }
    CCPagingScrollView* view = nullptr;
    std::vector<int> pages;
    // Grows in step with pages, one offset per call. A test that clears pages alone can no longer
    // pair the two by index.
    std::vector<float> offsetsWhenHeard;
};

// The view of the fixture sits at (100, 200), 200 x 60, over a 720-point column.
class PagingScrollViewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::LoaderRegistry* registry = engine::LoaderRegistry::create();
        registry->registerLoader("CCPagingScrollView", CCPagingScrollViewLoader::loader());
        engine::DesignerReader* reader = engine::DesignerReader::create(registry);
        engine::Node* root = reader->readNodeGraphFromFile(RIDGEHAUL_TEST_FIXTURES "/paging.ccbi");
        ASSERT_NE(root, nullptr);
        // The cast gives null unless the loader registered above built this node. A fatal failure
        // in SetUp also keeps the test body from running.
        view = dynamic_cast<CCPagingScrollView*>(root->findDescendantByName("pages"));
        ASSERT_NE(view, nullptr);
        prev = root->findDescendantByName("prev");
        next = root->findDescendantByName("next");
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(root);
        engine::Director::shared().runWithScene(scene);
        view->setPageSlots(12);
        view->setPageCount(10);
        view->setPageSize(60);
        view->setPrevButton(prev);
        view->setNextButton(next);
        // Set before the listener is attached, because pageSelected reads the offset through this
        // pointer.
        listener.view = view;
        view->setListener(&listener);
        stepFrames(1);
    }

    // Puts page `page` at rest without telling anyone.
    void restOn(int page) {
        view->setContentOffset(view->offsetForPage(page));
        stepFrames(1);
    }

    // A finger drag inside the view that moves the container by `dy` points.
    void drag(float dy) {
        auto& touches = engine::Director::shared().getTouchDispatcher();
        // The middle of the view: 100 + 200 / 2 across, 200 + 60 / 2 up.
        engine::Vec2 start(200, 230);
        touches.touchBegan(1, start);
        touches.touchMoved(1, start + engine::Vec2(0, dy / 2));
        touches.touchMoved(1, start + engine::Vec2(0, dy));
        touches.touchEnded(1, start + engine::Vec2(0, dy));
    }

    // Page 3 gives (3 - 12) x 60 + 60 = -480. Worked out apart from offsetForPage, so the view's
    // own arithmetic is not checked against itself.
    float restingY(int page) const { return static_cast<float>(page - 12) * 60 + 60; }

    CCPagingScrollView* view = nullptr;
    engine::Node* prev = nullptr;
    engine::Node* next = nullptr;
    RecordingListener listener;
};

TEST_F(PagingScrollViewTest, PageRestingPlacesFollowTheSlots) {
    EXPECT_FLOAT_EQ(view->offsetForPage(0).y, 60 - 720);
    EXPECT_FLOAT_EQ(view->offsetForPage(9).y, 60 - 180);
}

struct ReleaseCase {
    const char* what;
    int restingPage;
    float dragBy;
    int settlesOn;
};

TEST_F(PagingScrollViewTest, ADragSettlesOnTheNearestPage) {
    // Page 3 rests 60 points below page 4; the drag is measured from page 3.
    const ReleaseCase cases[] = {
        {"exactly midway between pages 3 and 4", 3, 30, 4},
        {"one point nearer page 3", 3, 29, 3},
        {"a little past page 4", 3, 65, 4},
        {"above page 0 (pulled down past the start)", 0, -90, 0},
        {"a little below the last page", 9, 25, 9},
        {"far below the last page", 9, 200, 9},
    };
    // From -480 a drag of 30 leaves -450, midway to page 4 at -420, and the tie goes to the later
    // page; 29 leaves page 3 nearer. Beyond either end the first or last page is chosen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restOn(c.restingPage);
        listener.pages.clear();
        drag(c.dragBy);
        ASSERT_EQ(listener.pages.size(), 1u);
        EXPECT_EQ(listener.pages[0], c.settlesOn);
        EXPECT_EQ(view->getCurrentPage(), c.settlesOn);
        stepFrames(20);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, restingY(c.settlesOn));
        EXPECT_FALSE(view->isDecelerating());
    }
}

TEST_F(PagingScrollViewTest, TheListenerHearsThePageBeforeTheMoveEnds) {
    restOn(3);
    drag(40);
    ASSERT_EQ(listener.pages, std::vector<int>{4});
    // Heard while the container was still where the finger left it.
    EXPECT_FLOAT_EQ(listener.offsetsWhenHeard[0], restingY(3) + 40);
    // Three frames leave the move under way and ten more complete it, so the column glides to its
    // place instead of jumping.
    stepFrames(3);
    EXPECT_NE(view->getContentOffset().y, restingY(4));
    stepFrames(10);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, restingY(4));
}

TEST_F(PagingScrollViewTest, ATapWithoutMovementSelectsNothing) {
    restOn(2);
    auto& touches = engine::Director::shared().getTouchDispatcher();
    touches.touchBegan(1, engine::Vec2(200, 230));
    touches.touchMoved(1, engine::Vec2(202, 233));  // within the drag threshold
    touches.touchEnded(1, engine::Vec2(202, 233));
    stepFrames(20);
    EXPECT_TRUE(listener.pages.empty());
    EXPECT_FLOAT_EQ(view->getContentOffset().y, restingY(2));
    EXPECT_FALSE(view->isDragging());
}

TEST_F(PagingScrollViewTest, StepsStopAtTheEndsAndStillTellTheListener) {
    view->gotoPage(9);
    listener.pages.clear();
    // Page 9 is the last, so the page stays, yet the listener is called again: a listener must
    // accept the same page twice running.
    view->selectNext();
    EXPECT_EQ(listener.pages, std::vector<int>{9});
    EXPECT_EQ(view->getCurrentPage(), 9);
    view->gotoPage(0);
    listener.pages.clear();
    view->selectPrev();
    EXPECT_EQ(listener.pages, std::vector<int>{0});
    view->selectNext();
    EXPECT_EQ(listener.pages, (std::vector<int>{0, 1}));
}

TEST_F(PagingScrollViewTest, NavigationButtonsHideAtTheEnds) {
    struct Case {
        int page;
        bool prevShown, nextShown;
    };
    // Start somewhere else so every goto really moves.
    restOn(5);
    for (const Case& c : {Case{0, false, true}, Case{4, true, true}, Case{9, true, false}, Case{1, true, true}}) {
        SCOPED_TRACE(c.page);
        view->gotoPage(c.page);
        // Read before a frame is stepped: the buttons change with the selection, not when the move
        // ends.
        EXPECT_EQ(prev->isVisible(), c.prevShown);
        EXPECT_EQ(next->isVisible(), c.nextShown);
        stepFrames(20);
    }
}

TEST_F(PagingScrollViewTest, RelocatingClampsIntoTheColumnWithoutChangingThePage) {
    view->gotoPage(4);
    stepFrames(20);
    // Far below page 0's offset of -660, the lower limit the column is brought back to. The
    // current page stays 4 throughout, so it is remembered, not worked out from the offset.
    view->setContentOffset(engine::Vec2(0, -1000));
    view->scrollToTop();
    stepFrames(20);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 60 - 720);
    EXPECT_EQ(view->getCurrentPage(), 4);
    // Already inside: nothing moves.
    view->relocateContainer(false);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 60 - 720);
}

TEST_F(PagingScrollViewTest, PositionsMapToPagesWithTheHalfPageRule) {
    struct Case {
        float d;  // offset minus the view height
        int page;
    };
    // The expected page is (d + 720) / 60 with halves rounded up: -690 gives 0.5 and page 1, -691
    // falls just short and gives page 0. A d of 0 would be page 12, held to the last page, 9.
    const Case cases[] = {{-720, 0}, {-690, 1}, {-691, 0}, {-480, 4}, {-180, 9}, {0, 9}, {-5000, 0}, {100, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(view->pageFromPosition(engine::Vec2(0, c.d + 60)), c.page);
    }
}

} // namespace

// The keyboard's focus coming to a button on another page turns to that page.
TEST_F(PagingScrollViewTest, RevealingANodeTurnsToItsPage) {
    restOn(2);
    auto* button = engine::Node::create();
    button->setContentSize(engine::Size(40, 20));
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Page p shows container heights (12 - p) x 60 - 60 to (12 - p) x 60: page 7's middle.
    button->setPosition(100, 270);
    // The button's position is in container coordinates, so it must be a child of the container.
    // It covers heights 260 to 280, well inside page 7's 240 to 300.
    view->getContainer()->addChild(button);
    view->reveal(button);
    EXPECT_EQ(view->getCurrentPage(), 7);
    EXPECT_EQ(listener.pages, std::vector<int>{7});
    stepFrames(30);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->offsetForPage(7).y);
    view->reveal(button);  // already there: nothing more
    EXPECT_EQ(listener.pages, std::vector<int>{7});
}
