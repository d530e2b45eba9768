// The keyboard's focus over the buttons of the running scene: where it starts,
// where each arrow takes it, what it passes over, overlays and scroll views.
#include <algorithm>
#include <string>
#include <vector>

#include "FrameRecordingBackend.h"
#include "UiTest.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"

using engine::FocusNavigator;
using Direction = engine::FocusNavigator::Direction;

namespace {

// A screen that names its way on.
class Screen : public engine::Layer, public engine::FocusScope {
public:
    static Screen* create(std::string first) {
        auto* screen = new Screen();
        screen->first_ = std::move(first);
        screen->autorelease();
        return screen;
    }
    std::string firstFocus() const override { return first_; }

private:
    std::string first_;
};

} // namespace

// A 480 x 320 screen with a buy button top left, a row of three below it and a
// play button under the middle one:
//        buy(80,260)
//   left(80,160)  middle(240,160)  right(400,160)
//                 play(240,60)     far(460,40)
class FocusNavigatorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scene = engine::Scene::create();
        screen = Screen::create("clickedPlay");
        scene->addChild(screen);
        menu = engine::Menu::create();
        menu->setPosition(0, 0);
        screen->addChild(menu);
        buy = add(menu, "clickedBuy", 80, 260);
        left = add(menu, "clickedLeft", 80, 160);
        middle = add(menu, "clickedMiddle", 240, 160);
        right = add(menu, "clickedRight", 400, 160);
        play = add(menu, "clickedPlay", 240, 60);
        far = add(menu, "clickedFar", 460, 40);
        engine::Director::shared().runWithScene(scene);
    }
    void TearDown() override {
        focus.clear();
        UiTest::TearDown();
    }

    static engine::MenuItem* add(engine::Menu* into, const std::string& handler, float x, float y) {
        auto* item = engine::MenuItem::create([](engine::Ref*) {});
        item->setHandlerName(handler);
        item->setContentSize(engine::Size(60, 30));
        item->setPosition(x, y);
        into->addChild(item);
        return item;
    }
    std::string focused() const { return focus.focused() ? focus.focused()->getHandlerName() : "nothing"; }

    engine::Scene* scene = nullptr;
    Screen* screen = nullptr;
    engine::Menu* menu = nullptr;
    engine::MenuItem *buy = nullptr, *left = nullptr, *middle = nullptr, *right = nullptr, *play = nullptr,
                     *far = nullptr;
    FocusNavigator focus;
};

TEST_F(FocusNavigatorTest, FocusStartsOnTheScreensWayOnNotTheTopLeftBuyButton) {
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedPlay");
    EXPECT_TRUE(play->isFocused());
    // A screen that names nothing (or a button not there) starts top left.
    focus.clear();
    auto* bare = Screen::create("clickedGone");
    auto* other = engine::Menu::create();
    bare->addChild(other);
    add(other, "clickedLower", 100, 100);
    add(other, "clickedUpper", 300, 200);
    scene->removeAllChildren();
    scene->addChild(bare);
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedUpper");
}

TEST_F(FocusNavigatorTest, EachArrowGoesToTheNearestButtonThatWay) {
    struct Case {
        engine::MenuItem** from;
        Direction direction;
        const char* to;  // "" when nothing lies that way
    } cases[] = {
        {&play, Direction::Up, "clickedMiddle"},
        {&middle, Direction::Up, "clickedBuy"},
        {&middle, Direction::Left, "clickedLeft"},
        {&middle, Direction::Right, "clickedRight"},
        {&middle, Direction::Down, "clickedPlay"},
        {&left, Direction::Up, "clickedBuy"},
        {&left, Direction::Down, "clickedPlay"},
        {&play, Direction::Right, "clickedFar"},
        {&right, Direction::Down, "clickedFar"},
        {&buy, Direction::Right, "clickedMiddle"},
        {&buy, Direction::Up, ""},
        {&left, Direction::Left, ""},
        {&far, Direction::Right, ""},
    };
    for (const Case& c : cases) {
        engine::MenuItem* from = *c.from;
        SCOPED_TRACE(from->getHandlerName() + " way " + std::to_string(static_cast<int>(c.direction)));
        engine::MenuItem* to = FocusNavigator::nearest(from, FocusNavigator::candidates(scene), c.direction);
        EXPECT_EQ(to ? to->getHandlerName() : "", c.to);
    }
}

TEST_F(FocusNavigatorTest, MovesCarryTheFocusAndItsOutline) {
    focus.move(scene, Direction::Up);
    EXPECT_EQ(focused(), "clickedMiddle");
    focus.move(scene, Direction::Left);
    EXPECT_EQ(focused(), "clickedLeft");
    EXPECT_FALSE(focus.move(scene, Direction::Left));
    EXPECT_TRUE(left->isFocused());
    EXPECT_FALSE(middle->isFocused());
    EXPECT_FALSE(play->isFocused());
}

TEST_F(FocusNavigatorTest, DisabledHiddenAndUntouchableButtonsArePassedOver) {
    focus.refresh(scene);
    middle->setEnabled(false);
    EXPECT_EQ(FocusNavigator::nearest(left, FocusNavigator::candidates(scene), Direction::Right), right);
    right->setVisible(false);
    EXPECT_EQ(FocusNavigator::nearest(left, FocusNavigator::candidates(scene), Direction::Right), play);
    right->setVisible(true);
    // A hidden menu, or one out of touch dispatch, lends none of its buttons.
    auto* hidden = engine::Menu::create();
    add(hidden, "clickedHidden", 240, 300);
    screen->addChild(hidden);
    hidden->setVisible(false);
    auto* idle = engine::Menu::create();
    add(idle, "clickedIdle", 240, 280);
    screen->addChild(idle);
    idle->unregisterTouches();
    for (engine::MenuItem* item : FocusNavigator::candidates(scene)) {
        EXPECT_NE(item->getHandlerName(), "clickedHidden");
        EXPECT_NE(item->getHandlerName(), "clickedIdle");
        EXPECT_NE(item, middle);
    }
    // The focused button going away hands the focus back to the way on.
    focus.move(scene, Direction::Right);
    EXPECT_EQ(focused(), "clickedFar");
    far->setVisible(false);
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedPlay");
}

TEST_F(FocusNavigatorTest, AnOverlayTakesTheFocusWhileItIsUp) {
    focus.refresh(scene);
    auto* overlay = Screen::create("clickedClose");
    auto* overlayMenu = engine::Menu::create();
    overlayMenu->setTouchPriority(-130);  // raised above the screen's, as overlays do
    add(overlayMenu, "clickedBuyMore", 240, 200);
    add(overlayMenu, "clickedClose", 240, 120);
    overlay->addChild(overlayMenu);
    screen->addChild(overlay);
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedClose");
    focus.move(scene, Direction::Down);  // the screen's play button below is not the overlay's
    EXPECT_EQ(focused(), "clickedClose");
    focus.move(scene, Direction::Up);
    EXPECT_EQ(focused(), "clickedBuyMore");
    overlay->removeFromParent();
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedPlay");
}

TEST_F(FocusNavigatorTest, TheMouseHidesTheOutlineAndTheNextArrowOnlyShowsIt) {
    focus.refresh(scene);
    focus.setShown(false);
    EXPECT_FALSE(play->isFocused());
    EXPECT_EQ(focus.focused(), play);
    EXPECT_FALSE(focus.move(scene, Direction::Up));
    EXPECT_TRUE(focus.isShown());
    EXPECT_TRUE(play->isFocused());
    EXPECT_TRUE(focus.move(scene, Direction::Up));
    EXPECT_EQ(focused(), "clickedMiddle");
}

// A button scrolled out of a scroll view's window is still reached, and the
// view scrolls it into sight.
TEST_F(FocusNavigatorTest, AButtonOutOfAScrollViewsWindowIsScrolledIntoSight) {
    auto* view = engine::ScrollView::create(engine::Size(200, 100));
    view->setDirection(engine::ScrollView::Direction::Vertical);
    view->setPosition(140, 200);
    auto* container = engine::Layer::create();
    container->setContentSize(engine::Size(200, 400));
    view->setContainer(container);
    view->setContentOffset(engine::Vec2(0, -300));  // the container's top 100 points show
    auto* inner = engine::Menu::create();
    inner->setPosition(0, 0);
    container->addChild(inner);
    engine::MenuItem* deep = add(inner, "clickedDeep", 100, 20);  // at the container's bottom
    screen->removeChild(menu, true);
    screen->addChild(view);
    engine::MenuItem* top = add(inner, "clickedTop", 100, 370);
    focus.refresh(scene);
    EXPECT_EQ(focus.focused(), top);  // nothing named here: the top one
    focus.move(scene, Direction::Down);
    EXPECT_EQ(focus.focused(), deep);
    stepFrames(30);
    const engine::Vec2 shown = view->convertToNodeSpace(deep->convertToWorldSpace(engine::Vec2(30, 15)));
    EXPECT_GE(shown.y, 0);
    EXPECT_LE(shown.y, 100);
}

// The outline is two rings: the yellow one against the button, a near-black one
// around it, so it shows on a cream or orange button as on a dark one.
TEST_F(FocusNavigatorTest, TheOutlineHasALightAndADarkRing) {
    FrameRecordingBackend backend;
    engine::Director::shared().setRenderBackend(&backend);
    focus.refresh(scene);
    ASSERT_TRUE(play->isFocused());
    engine::Director::shared().drawFrame(1.0f / 60.0f);
    const engine::Rect box = play->getBoundingBox();
    float lightReach = 0, darkReach = 0;
    int light = 0, dark = 0;
    for (const engine::Vertex& v : backend.vertices) {
        // How far outside the button's box the vertex lies (in points; design = window here).
        const float out = std::max({box.getMinX() - v.x, v.x - box.getMaxX(), box.getMinY() - v.y, v.y - box.getMaxY()});
        if (v.color == engine::MenuItem::kFocusColor) {
            ++light;
            lightReach = std::max(lightReach, out);
        } else if (v.color == engine::MenuItem::kFocusEdgeColor) {
            ++dark;
            darkReach = std::max(darkReach, out);
        }
    }
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
    EXPECT_NEAR(lightReach, engine::MenuItem::kFocusOutline, 0.01f);
    EXPECT_NEAR(darkReach, engine::MenuItem::kFocusOutline + engine::MenuItem::kFocusEdge, 0.01f);
    engine::Director::shared().setRenderBackend(nullptr);
}

// Closing an overlay gives the focus back to the button that opened it, also
// through an overlay opened from the overlay, and not to a button whose screen
// has gone.
TEST_F(FocusNavigatorTest, ClosingAnOverlayReturnsTheFocusToItsOpener) {
    focus.refresh(scene);
    focus.move(scene, Direction::Up);
    focus.move(scene, Direction::Right);
    ASSERT_EQ(focused(), "clickedRight");
    auto overlayWith = [&](const char* handler) {
        auto* layer = Screen::create("");
        auto* raised = engine::Menu::create();
        raised->setPosition(0, 0);
        raised->setTouchPriority(-130);
        add(raised, handler, 240, 200);
        layer->addChild(raised);
        screen->addChild(layer);
        return layer;
    };
    engine::Node* first = overlayWith("clickedFirstClose");
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedFirstClose");
    // From the first overlay a second one, the first closing as it opens.
    first->removeFromParent();
    engine::Node* second = overlayWith("clickedSecondClose");
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedSecondClose");
    second->removeFromParent();
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedRight");

    // The opener's screen goes while an overlay is up: the next screen starts on its own way on.
    overlayWith("clickedClose");
    focus.refresh(scene);
    EXPECT_EQ(focused(), "clickedClose");
    auto* next = engine::Scene::create();
    auto* nextScreen = Screen::create("clickedGo");
    auto* nextMenu = engine::Menu::create();
    nextMenu->setPosition(0, 0);
    add(nextMenu, "clickedStay", 100, 100);
    add(nextMenu, "clickedGo", 300, 100);
    nextScreen->addChild(nextMenu);
    next->addChild(nextScreen);
    engine::Director::shared().replaceScene(next);
    engine::Director::shared().drawFrame(1.0f / 60.0f);
    focus.refresh(next);
    EXPECT_EQ(focused(), "clickedGo");
}
