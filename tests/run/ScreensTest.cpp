// The driving screen as the game builds it: from its designer files in the
// asset tree, with the power-up shop over it at the start and the pause overlay
// on demand, driven through real touches.
#include <algorithm>
#include <functional>

#include "progress/Achievement.h"
#include "progress/DBUtil.h"
#include "shell/GameState.h"
#include "run/InfiniteParallaxLayer.h"
#include "run/PauseLayer.h"
#include "shell/DesignLayout.h"
#include "run/PlayLayer.h"
#include "run/PlayLayerHud.h"
#include "run/PrePlayBuyLayer.h"
#include "run/RunScreens.h"
#include "RunSessionTest.h"
#include "shell/GlobalActions.h"
#include "shell/StoredSettings.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParallaxScrollNode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"

using engine::Node;
using engine::Vec2;

namespace {

// Searches depth first and looks at a node before its children, so when several nodes share a name
// the first in tree order wins. A null root gives null, so a caller needs only one check on the
// result.
Node* findNamed(Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (Node* child : node->getChildren())
        if (Node* found = findNamed(child, name)) return found;
    return nullptr;
}

// Gives a marker string instead of null when the node is missing or of another kind, since
// dynamic_cast of a null pointer is null too. A comparison with the expected text then fails with
// a readable message instead of crashing.
std::string textOf(Node* node) {
    auto* label = dynamic_cast<engine::LabelBMFont*>(node);
    return label ? label->getString() : "<not a label>";
}

class ScreensTest : public RunSessionTest {
protected:
    // The base set-up runs first, so the paths and the seed chosen here stand over whatever it
    // set. The fixed seed makes the random draws the same on each run.
    void SetUp() override {
        RunSessionTest::SetUp();
        engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_ASSET_DIR);
        engine::FileUtils::shared().setSearchPaths({"published", "published/ccbi"});
        engine::FileUtils::shared().setSearchResolutionsOrder({"sd"});
        engine::Random::shared().setSeed(11);
    }

    engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

    // The screen as the pre-play screen opens it: read, loaded, on the stage.
    void openRun(int location = 1) {
        // The session is made before the layer and kept in the fixture, so a test can read it
        // while the run goes on. Whatever the run should find in the settings store or the record
        // table has to be written before this call.
        state = new GameState();
        state->location = location;
        layer = PlayLayer::createLayer();
        // The fatal checks need a function that returns void, and they leave only this helper, not
        // the test that called it. That is why openShop, which returns a pointer, reports failure
        // with null instead.
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->loadLevel(state));
        auto* scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::shared().runWithScene(scene);
        // One frame runs before the test looks at anything, so the state seen after openRun is
        // that of a screen already on the stage with the shop over it.
        stepFrames(1);
    }
    // The shop on a stage of its own; null if its designer file could not be read.
    PrePlayBuyLayer* openShop() {
        // No other layer is handed over here, so the shop can be tried without a level or a
        // session. A test that opens several in turn resets the Director between them.
        PrePlayBuyLayer* buy = PrePlayBuyLayer::createLayer(nullptr);
        if (!buy) return nullptr;
        auto* scene = engine::Scene::create();
        scene->addChild(buy);
        engine::Director::shared().runWithScene(scene);
        return buy;
    }
    // Finds the shop by its type among the direct children of the driving screen. Null means it
    // has gone, which closeShop and the modal test rely on.
    PrePlayBuyLayer* shop() const {
        for (Node* child : layer->getChildren())
            if (auto* found = dynamic_cast<PrePlayBuyLayer*>(child)) return found;
        return nullptr;
    }
    // Starts from the running scene and not from the layer, so buttons of the shop and of the
    // pause overlay are found by the same call.
    Node* named(const std::string& name) { return findNamed(engine::Director::shared().getRunningScene(), name); }
    // Sends a real touch through the dispatcher instead of calling the button's handler, so
    // anything lying over the button can swallow it. Begin and end fall in the same frame, at the
    // node's centre taken from its own space to the world.
    void tap(const std::string& name) {
        Node* node = named(name);
        ASSERT_NE(node, nullptr) << name;
        const engine::Size size = node->getContentSize();
        const Vec2 at = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        auto& touches = engine::Director::shared().getTouchDispatcher();
        touches.touchBegan(9, at);
        touches.touchEnded(9, at);
    }
    // Like tap but without the end of the touch, so the button stays pressed over the following
    // frames. It uses touch id 8, so a later tap with id 9 counts as another finger.
    void hold(const std::string& name) {
        Node* node = named(name);
        ASSERT_NE(node, nullptr) << name;
        const engine::Size size = node->getContentSize();
        engine::Director::shared().getTouchDispatcher().touchBegan(
            8, node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
    // Both waits are needed: a tap before the entering timeline ends is swallowed, and the shop
    // stays a child of the screen until its leaving timeline is over. Frames are a sixtieth of a
    // second, so each wait is half a second.
    void closeShop() {
        stepFrames(30);  // "PreBuyEnter" done
        tap("playBtn");
        stepFrames(30);  // "PreBuyExit" done
        ASSERT_EQ(shop(), nullptr);
    }
};

TEST_F(ScreensTest, PlayLayerFileBindsEveryMemberWithItsKind) {
    // The capture has to exist before the screen is created, because a handler that does not
    // resolve would be reported while the designer file is read.
    engine::LogCapture log;
    PlayLayer* screen = PlayLayer::createLayer();
    ASSERT_NE(screen, nullptr);
    const struct {
        const char* name;
        std::function<bool(Node*)> isKind;
    } members[] = {
        {"coinParticles", [](Node* n) { return dynamic_cast<engine::ParticleSystem*>(n) != nullptr; }},
        {"backgroundLayer", [](Node* n) { return dynamic_cast<engine::Layer*>(n) != nullptr; }},
        {"playLayer", [](Node* n) { return dynamic_cast<engine::Layer*>(n) != nullptr; }},
        {"controlLayer", [](Node* n) { return dynamic_cast<engine::Layer*>(n) != nullptr; }},
        {"hudLayer", [](Node* n) { return dynamic_cast<engine::Layer*>(n) != nullptr; }},
    };
    // A cast of null gives null, so this one check fails both for a name that was not bound and
    // for a node of the wrong kind.
    for (const auto& m : members) EXPECT_TRUE(m.isKind(screen->getMember(m.name))) << m.name;
    for (const char* sprite : {"decelBtn", "accelBtn", "doublerBtn", "wrenchBtn", "nitrousBtn", "sirenSprite",
                               "healthBack", "ghostTruck", "recordFlag"})
        EXPECT_NE(dynamic_cast<engine::Sprite*>(screen->getMember(sprite)), nullptr) << sprite;
    for (const char* label : {"healthLabel", "wrenchLabel", "nitrousLabel", "doublerLabel", "moneyLabel", "distanceLabel"})
        EXPECT_NE(dynamic_cast<engine::LabelBMFont*>(screen->getMember(label)), nullptr) << label;
    // The pause button's handler resolved to the screen.
    EXPECT_FALSE(log.contains("clickedPause"));
    ASSERT_NE(screen->getAnimationManager(), nullptr);
    // The screen itself must be the delegate of its timelines, or it would not hear when one of
    // them ends.
    EXPECT_EQ(screen->getAnimationManager()->getDelegate(), static_cast<engine::TimelineDelegate*>(screen));
    // This screen is never put into a scene, so the test gives up its reference itself.
    screen->release();
}

TEST_F(ScreensTest, BackgroundsAndEffectsRead) {
    for (int location = 1; location <= 5; ++location) {
        // Each location has a background file of its own, so one with a missing or misnamed sprite
        // shows up here with its location and member name.
        InfiniteParallaxLayer* background = PlayLayerHud::readBackground(location);
        ASSERT_NE(background, nullptr) << location;
        for (const char* name : InfiniteParallaxLayer::kMemberNames)
            EXPECT_NE(background->getMember(name), nullptr) << location << " " << name;
        ASSERT_NE(background->getScrollNode(), nullptr);
        EXPECT_EQ(background->getScrollNode()->getParent(), background);
    }
    // The root node of each effect file must itself be the particle system. A plain node with
    // particles somewhere below it would fail the cast.
    for (const char* file : {"TruckSmoke.ccbi", "BoostSmoke.ccbi", "CheckpointExplosion.ccbi", "NitrousSmoke.ccbi",
                             "GhostSmoke.ccbi"})
        EXPECT_NE(dynamic_cast<engine::ParticleSystem*>(PlayLayerHud::readEffect(file)), nullptr) << file;
}

TEST_F(ScreensTest, BackgroundBandsScrollByTheirRatios) {
    InfiniteParallaxLayer* background = PlayLayerHud::readBackground(2);
    ASSERT_NE(background, nullptr);
    engine::ParallaxScrollNode* scroll = background->getScrollNode();
    ASSERT_EQ(scroll->getBandCount(), 3u);
    // Far, middle, near, each with its own three sprites, now under the scroll node.
    const struct {
        // The share of the movement that a band follows: the smaller it is, the farther away the
        // band seems.
        float ratio;
        const char* first;
    } bands[] = {{0.01f, "backLayer"}, {0.025f, "midLayer"}, {0.07f, "frontLayer"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(scroll->getBandRatio(i).x, bands[i].ratio);
        ASSERT_EQ(scroll->getBandObjects(i).size(), 3u);
        EXPECT_EQ(scroll->getBandObjects(i).front(), background->getMember(bands[i].first));
        // The sprites come out of the designer file as named members, but once in a band they must
        // hang under the scroll node, which moves them.
        for (Node* sprite : scroll->getBandObjects(i)) EXPECT_EQ(sprite->getParent(), scroll);
    }
    // Reads the position anew on each call, so the same helper serves before and after every move.
    auto firstX = [&](std::size_t band) { return scroll->getBandObjects(band).front()->getPositionX(); };
    const float far0 = firstX(0), near0 = firstX(2);
    // With no velocity, nothing may drift, even though a frame's time has passed.
    background->updateWithVelocity(Vec2(0, 0), 1.0f / 60);
    EXPECT_FLOAT_EQ(firstX(0), far0);
    EXPECT_FLOAT_EQ(firstX(2), near0);
    // A small move forward: the near band goes 7 times as far as the far band, leftwards.
    background->updateWithVelocity(Vec2(-3, 0), 1.0f / 60);
    // The two shifts are compared with each other and not with fixed lengths, so speed and frame
    // time cancel out and 0.07 / 0.01 = 7 remains. The check on farMoved above the division also
    // shows that it is not zero.
    const float farMoved = firstX(0) - far0, nearMoved = firstX(2) - near0;
    EXPECT_LT(farMoved, 0);
    EXPECT_NEAR(nearMoved / farMoved, 7.0f, 1e-3);
    // Backwards: the other way.
    background->updateWithVelocity(Vec2(6, 0), 1.0f / 60);
    // The move of 6 back outweighs the earlier 3 forward, so the band ends to the right of where
    // it began, not merely less far to the left.
    EXPECT_GT(firstX(0), far0);
}

TEST_F(ScreensTest, HudShowsHealthMilesAndPowerUps) {
    // Both values are stored before the run opens, because the display is filled from the store
    // then. A half percent is used so that a label cut to whole numbers would show.
    store().setFloatForKey(StoredSettings::kHealth, 99.5f);
    store().setIntegerForKey(StoredSettings::kNitrous, 2);
    openRun();
    EXPECT_EQ(textOf(layer->getMember("healthLabel")), "99.5%");
    EXPECT_FLOAT_EQ(layer->getHealthBarPercentage(), 99.5f);
    Node* bar = named("healthBar");
    ASSERT_NE(bar, nullptr);
    // The bar is no member of the designer file's list but is found by name in the scene. It must
    // share a parent with its back, and the label must be drawn above it or the figure would be
    // covered.
    EXPECT_EQ(bar->getParent(), layer->getMember("healthBack")->getParent());
    EXPECT_GT(layer->getMember("healthLabel")->getLocalZOrder(), bar->getLocalZOrder());
    EXPECT_EQ(textOf(layer->getMember("nitrousLabel")), "2");
    // Opacity tells whether there is stock: 255 with two nitrous in store, 50 for the doubler with
    // none.
    EXPECT_EQ(layer->getMember("nitrousBtn")->getOpacity(), 255);
    EXPECT_EQ(textOf(layer->getMember("doublerLabel")), "0");
    EXPECT_EQ(layer->getMember("doublerBtn")->getOpacity(), 50);
    // The miles are padded with blanks to five characters, so zero reads as two blanks and 0.0.
    EXPECT_EQ(textOf(layer->getMember("distanceLabel")), "  0.0");
    // No record yet: neither the flag nor the ghost.
    EXPECT_EQ(layer->getGhost(), nullptr);
    // The flag exists even without a record; only its missing parent keeps it off the road. The
    // ghost, in contrast, is not made at all.
    EXPECT_EQ(layer->getRecordFlag()->getParent(), nullptr);
}

TEST_F(ScreensTest, ShopIsModalUntilItsEnteringTimelineEnds) {
    // A doubler costs 50 coins, so 500 covers it easily and leaves 450. The early tap below can
    // therefore only fail because it was swallowed, not for want of money.
    store().setIntegerForKey(StoredSettings::kCoins, 500);
    openRun();
    ASSERT_NE(shop(), nullptr);
    tap("doublerBuy");  // too early: the backdrop swallows it
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kDoubler, 0), 0);
    tap("accelBtn");  // the screen below hears nothing either
    EXPECT_FALSE(layer->isStarted());
    stepFrames(30);
    // Drops the sounds heard so far, so that the clang found below must come from this purchase.
    audio().clearCalls();
    tap("doublerBuy");
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kDoubler, 0), 1);
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kCoins, 0), 450);
    EXPECT_EQ(textOf(shop()->getMember("doublerLabel")), "1");
    const auto& calls = audio().calls();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.find("metal-clang.mp3") != std::string::npos; }),
              calls.end());
    // Play closes the shop and the driving screen shows what was bought.
    tap("playBtn");
    stepFrames(30);
    EXPECT_EQ(shop(), nullptr);
    EXPECT_EQ(textOf(layer->getMember("doublerLabel")), "1");
    EXPECT_EQ(layer->getMember("doublerBtn")->getOpacity(), 255);
    // The same tap that did nothing under the shop now starts the run, which shows that the shop
    // no longer takes the touches.
    tap("accelBtn");
    EXPECT_TRUE(layer->isStarted());
}

TEST_F(ScreensTest, ShopChecksTheBalance) {
    // Doubler and nitrous cost 50 coins each and a wrench 5 dollars. In the last case 150 - 50 -
    // 50 = 50 coins and 10 - 5 = 5 dollars are left, exactly one more of each, so nothing is dim.
    // With 49 coins, one short, the coin goods are.
    const struct {
        int coins, dollars;
        int doublers, nitrous, wrenches;  // presses
        int coinsAfter, dollarsAfter, doublersAfter, nitrousAfter, wrenchesAfter;
        bool coinGoodsDim, wrenchDim;
    } cases[] = {
        {100, 0, 2, 1, 0, 0, 0, 2, 0, 0, true, true},   // two doublers, then nothing left for nitrous
        {49, 0, 1, 1, 0, 49, 0, 0, 0, 0, true, true},   // dim from the start, presses do nothing
        {0, 5, 0, 0, 2, 0, 0, 0, 0, 1, true, true},     // exactly one wrench
        {150, 10, 1, 1, 1, 50, 5, 1, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        // The balances are stored before the shop is opened, and the owned goods are set back to
        // zero so that no count carries over from the case before.
        store().setIntegerForKey(StoredSettings::kCoins, c.coins);
        store().setIntegerForKey(StoredSettings::kDollars, c.dollars);
        for (const char* key : {StoredSettings::kDoubler, StoredSettings::kNitrous, StoredSettings::kWrenchs})
            store().setIntegerForKey(key, 0);
        PrePlayBuyLayer* buy = openShop();
        ASSERT_NE(buy, nullptr);
        stepFrames(1);
        // The handlers are called directly, so the case need not wait for the entering timeline,
        // which holds back only touches.
        for (int i = 0; i < c.doublers; ++i) buy->clickedBuyDoubler(nullptr);
        for (int i = 0; i < c.nitrous; ++i) buy->clickedBuyNitrous(nullptr);
        for (int i = 0; i < c.wrenches; ++i) buy->clickedBuyWrench(nullptr);
        const std::string what = "coins " + std::to_string(c.coins) + " dollars " + std::to_string(c.dollars);
        // The default of -1 cannot be mistaken for a balance, so a key that was never written does
        // not pass as a stored zero.
        EXPECT_EQ(store().getIntegerForKey(StoredSettings::kCoins, -1), c.coinsAfter) << what;
        EXPECT_EQ(store().getIntegerForKey(StoredSettings::kDollars, -1), c.dollarsAfter) << what;
        EXPECT_EQ(store().getIntegerForKey(StoredSettings::kDoubler, -1), c.doublersAfter) << what;
        EXPECT_EQ(store().getIntegerForKey(StoredSettings::kNitrous, -1), c.nitrousAfter) << what;
        EXPECT_EQ(store().getIntegerForKey(StoredSettings::kWrenchs, -1), c.wrenchesAfter) << what;
        EXPECT_EQ(textOf(buy->getMember("wrenchLabel")), std::to_string(c.wrenchesAfter)) << what;
        // What cannot be paid for shows so: the price in the warning colour (still
        // legible at full strength), its icon and Buy button dimmed, the button
        // still enabled so the focus reaches it and a press explains itself.
        const struct {
            const char* good;
            bool dim;
        } goods[] = {{"doubler", c.coinGoodsDim}, {"nitrous", c.coinGoodsDim}, {"wrench", c.wrenchDim}};
        for (const auto& g : goods) {
            const std::string good = g.good;
            engine::Node* price = buy->getMember(good + "Price");
            EXPECT_EQ(price->getOpacity(), 255) << what << " " << good;
            EXPECT_EQ(price->getColor() == GlobalActions::kWarningColor, g.dim) << what << " " << good;
            // The icon is only required to be less than fully opaque, while the Buy button must
            // have exactly the shared dimmed value.
            EXPECT_EQ(buy->getMember(good + "Coins")->getOpacity() < 255, g.dim) << what << " " << good;
            auto* button = dynamic_cast<engine::MenuItem*>(buy->findDescendantByName(good + "Buy"));
            ASSERT_NE(button, nullptr) << good;
            EXPECT_EQ(button->getOpacity(), g.dim ? GlobalActions::kDimmedButton : 255) << what << " " << good;
            EXPECT_TRUE(button->isEnabled()) << what << " " << good;
        }
        // Clears the stage so that the next case opens its shop on a fresh one.
        engine::Director::shared().reset();
    }
}

// The shop shows what the player has; a press the balance cannot pay for changes
// nothing stored but answers with the refusal: its price shakes, a sound plays.
TEST_F(ScreensTest, ShopShowsTheBalancesAndRefusesWhatTheyCannotPay) {
    // 1,049 shows the thousands separator, and after a doubler at 50 it becomes 999, which must
    // lose it again. Four dollars is one short of a wrench.
    store().setIntegerForKey(StoredSettings::kCoins, 1049);
    store().setIntegerForKey(StoredSettings::kDollars, 4);
    PrePlayBuyLayer* buy = openShop();
    ASSERT_NE(buy, nullptr);
    stepFrames(1);
    ASSERT_NE(buy->getMember("coinsBalance"), nullptr);
    ASSERT_NE(buy->getMember("dollarsBalance"), nullptr);
    EXPECT_EQ(textOf(buy->getMember("coinsBalance")), "1,049");
    EXPECT_EQ(textOf(buy->getMember("dollarsBalance")), "4");

    // Counts the recorded calls that contain the sound's name, so a path or other text around it
    // does not matter.
    auto played = [&](const char* sound) {
        const auto& calls = audio().calls();
        return std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.find(sound) != std::string::npos; });
    };
    audio().clearCalls();
    engine::Node* price = buy->getMember("wrenchPrice");
    // A copy of the resting place, taken before the first press, since the shake moves the price
    // itself.
    const engine::Vec2 at = price->getPosition();
    buy->clickedBuyWrench(nullptr);
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kDollars, -1), 4);
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kWrenchs, 0), 0);
    EXPECT_EQ(played("refuse.mp3"), 1);
    EXPECT_EQ(played("metal-clang.mp3"), 0);
    // Six frames put the look in the middle of the shake. Right after the press the price might
    // still stand at its place.
    stepFrames(6);
    EXPECT_NE(price->getPosition().x, at.x) << "the price shakes";
    // This press comes while the price is off its place. A shake that took that spot as its start
    // would bring the price back to the wrong position, which the checks after 40 frames would
    // catch. The sound still plays for each refusal, hence two.
    buy->clickedBuyWrench(nullptr);  // a second press during the shake does not stack another
    stepFrames(40);
    EXPECT_FLOAT_EQ(price->getPosition().x, at.x) << "and comes back to its place";
    EXPECT_FLOAT_EQ(price->getPosition().y, at.y);
    EXPECT_EQ(played("refuse.mp3"), 2);

    // A buy the balance covers charges it and the balance shown follows.
    buy->clickedBuyDoubler(nullptr);
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kCoins, -1), 999);
    EXPECT_EQ(textOf(buy->getMember("coinsBalance")), "999");
    // Still two: a purchase that goes through must not sound the refusal.
    EXPECT_EQ(played("refuse.mp3"), 2);
    engine::Director::shared().reset();
}

// A press the balance cannot pay for answers beside its price with what is
// missing, in words, and the slip fades away again; pressed by a touch on the
// shop's Buy button once the shop is up, as a player presses it.
TEST_F(ScreensTest, ARefusalSaysWhatIsMissingBesideThePriceAndFades) {
    // With prices of 50 coins and 5 dollars, the missing amounts are 50 - 30 = 20 coins and 5 - 3
    // = 2 dollars, the numbers the slips must name.
    store().setIntegerForKey(StoredSettings::kCoins, 30);
    store().setIntegerForKey(StoredSettings::kDollars, 3);
    PrePlayBuyLayer* buy = openShop();
    ASSERT_NE(buy, nullptr);
    stepFrames(60);
    // Looks for the button below the shop and touches its centre through the dispatcher, so the
    // shop has to be done entering or the touch would be swallowed.
    auto press = [&](const char* name) {
        engine::Node* button = buy->findDescendantByName(name);
        ASSERT_NE(button, nullptr) << name;
        const engine::Size size = button->getContentSize();
        const engine::Vec2 centre = button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        engine::Director::shared().getTouchDispatcher().touchBegan(9, centre);
        engine::Director::shared().getTouchDispatcher().touchEnded(9, centre);
    };
    // The slip is a sibling of the price, known by its name, and its first child holds the words.
    // An empty string means there is no slip, and the marker means that the child is not the
    // expected kind of label.
    auto slipText = [&](engine::Node* price) -> std::string {
        engine::Node* slip = price->getParent()->getChildByName(GlobalActions::kRefusalName);
        if (!slip || slip->getChildren().empty()) return "";
        auto* text = dynamic_cast<engine::LabelTTF*>(slip->getChildren()[0]);
        return text ? text->getString() : "<not a label>";
    };
    engine::Node* wrenchPrice = buy->getMember("wrenchPrice");
    engine::Node* doublerPrice = buy->getMember("doublerPrice");
    press("wrenchBuy");
    EXPECT_EQ(slipText(wrenchPrice), "2 more dollars needed");
    engine::Node* slip = wrenchPrice->getParent()->getChildByName(GlobalActions::kRefusalName);
    ASSERT_NE(slip, nullptr);
    // Beside the price (where exactly, clear of the counts, the test below checks).
    const engine::Rect priceBox = wrenchPrice->getBoundingBox();
    // Both boxes are in the space of the same parent, so they can be compared without going to
    // screen points.
    const engine::Rect slipBox = slip->getBoundingBox();
    // The larger of the two differences is the gap between the boxes, and it is negative when they
    // overlap. For example, a price from 10 to 20 and a slip from 24 to 40 give 24 - 20 = 4 and 10
    // - 40 = -30, so the gap is 4.
    EXPECT_LT(std::max(slipBox.getMinY() - priceBox.getMaxY(), priceBox.getMinY() - slipBox.getMaxY()), 6.0f);
    EXPECT_LT(std::max(slipBox.getMinX() - priceBox.getMaxX(), priceBox.getMinX() - slipBox.getMaxX()), 8.0f);
    stepFrames(30);
    EXPECT_EQ(slipText(wrenchPrice), "2 more dollars needed") << "still there half a second on";
    // Another refusal takes the slip's place instead of stacking a second one.
    press("doublerBuy");
    EXPECT_EQ(slipText(doublerPrice), "20 more coins needed");
    // Counts the siblings by name, because getChildByName would return one slip just the same if
    // two were stacked.
    int slips = 0;
    for (engine::Node* child : doublerPrice->getParent()->getChildren())
        slips += child->getName() == GlobalActions::kRefusalName;
    EXPECT_EQ(slips, 1);
    // Turns the slip's time on show and its fade from seconds into frames. The cast cuts off any
    // fraction, and the five extra frames cover that and the removal at the end.
    stepFrames(static_cast<int>((GlobalActions::kRefusalShown + GlobalActions::kRefusalFade) * 60) + 5);
    EXPECT_EQ(doublerPrice->getParent()->getChildByName(GlobalActions::kRefusalName), nullptr) << "faded and gone";
    // Neither refusal may have touched the balances.
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kCoins, -1), 30);
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kDollars, -1), 3);
    engine::Director::shared().reset();
}

// The slip once sat left of the price, over the count of what the player owns.
// At the design sizes of a 960x640 and a 1024x768 screen, every refusal's slip
// covers none of the counts or balances, and stays on the screen.
TEST_F(ScreensTest, ARefusalCoversNoCountOrBalance) {
    // Goes to world points because the nodes compared have different parents. Taking the smaller
    // corner and the absolute size keeps the box valid even if a transform swaps the corners.
    auto screenBox = [](const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const Vec2 a = node->convertToWorldSpace(Vec2(0, 0)), b = node->convertToWorldSpace(Vec2(size.width, size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    for (const auto& [w, h] : {std::pair{960.0f, 640.0f}, std::pair{1024.0f, 768.0f}}) {
        const DesignLayout design = DesignLayout::choose(w, h, true);
        SCOPED_TRACE(std::to_string(design.width) + "x" + std::to_string(design.height));
        // Set before the shop is opened, so that its layout is made for this size and not for the
        // one before.
        engine::Director::shared().setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::ShowAll);
        // Counts of two digits: the widest a player sees.
        store().setIntegerForKey(StoredSettings::kCoins, 0);
        // With no dollars and no coins, all three presses below are refused, so each of them
        // brings up a slip.
        store().setIntegerForKey(StoredSettings::kDollars, 0);
        for (const char* key : {StoredSettings::kWrenchs, StoredSettings::kDoubler, StoredSettings::kNitrous})
            store().setIntegerForKey(key, 88);
        PrePlayBuyLayer* buy = openShop();
        ASSERT_NE(buy, nullptr);
        stepFrames(60);
        // The goods are pressed one after the other without waiting for the fade, so each slip is
        // also checked as the successor of the one before.
        for (const char* good : {"wrench", "doubler", "nitrous"}) {
            engine::Node* button = buy->findDescendantByName(std::string(good) + "Buy");
            ASSERT_NE(button, nullptr) << good;
            const engine::Size size = button->getContentSize();
            const Vec2 centre = button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
            engine::Director::shared().getTouchDispatcher().touchBegan(9, centre);
            engine::Director::shared().getTouchDispatcher().touchEnded(9, centre);
            stepFrames(1);
            engine::Node* price = buy->getMember(std::string(good) + "Price");
            engine::Node* slip = price->getParent()->getChildByName(GlobalActions::kRefusalName);
            ASSERT_NE(slip, nullptr) << good;
            // Measured anew for each good, since every refusal places its slip beside another
            // price.
            const engine::Rect slipBox = screenBox(slip);
            for (const char* member : {"wrenchLabel", "doublerLabel", "nitrousLabel", "coinsBalance", "dollarsBalance"})
                EXPECT_FALSE(slipBox.intersectsRect(screenBox(buy->getMember(member)))) << good << " slip over " << member;
            EXPECT_FALSE(slipBox.intersectsRect(screenBox(buy->findDescendantByName("playBtn")))) << good;
            // The design size is the visible area, so these four limits say that no part of the
            // slip is cut off at an edge.
            EXPECT_GE(slipBox.getMinX(), 0.0f) << good;
            EXPECT_GE(slipBox.getMinY(), 0.0f) << good;
            EXPECT_LE(slipBox.getMaxX(), design.width) << good;
            EXPECT_LE(slipBox.getMaxY(), design.height) << good;
        }
        engine::Director::shared().reset();
    }
}

TEST_F(ScreensTest, PauseFreezesTheRunAndResumeRestoresOneFrameUpdate) {
    openRun();
    closeShop();
    tap("accelBtn");
    stepFrames(30);
    tap("pauseBtn");
    ASSERT_NE(layer->getPauseOverlay(), nullptr);
    EXPECT_FALSE(layer->isFrameUpdateScheduled());
    // Position, police position and clock are copied before the wait. A second of frames still
    // runs in the Director, so only the pause can keep them still.
    const float x = layer->getTruckBody()->getPositionX();
    const float copX = state->copX;
    const float elapsed = state->elapsed;
    stepFrames(60);
    EXPECT_FLOAT_EQ(layer->getTruckBody()->getPositionX(), x);
    EXPECT_FLOAT_EQ(state->copX, copX);
    EXPECT_FLOAT_EQ(state->elapsed, elapsed);
    auto& touches = engine::Director::shared().getTouchDispatcher();
    // Taken as the delegate type while the overlay is alive and used afterwards only as a key to
    // look up. The overlay has gone by the last use, so this pointer must not be followed there.
    const engine::TargetedTouchDelegate* overlayKey = layer->getPauseOverlay();
    EXPECT_TRUE(touches.hasDelegate(overlayKey));
    tap("resumeBtn");
    stepFrames(30);  // "PauseExit" done
    EXPECT_EQ(layer->getPauseOverlay(), nullptr);
    EXPECT_EQ(named("resumeBtn"), nullptr);
    // The overlay that went takes no more touches.
    EXPECT_FALSE(touches.hasDelegate(overlayKey));
    EXPECT_TRUE(layer->isFrameUpdateScheduled());
    // One update a frame, not two: the clock runs by exactly one frame time.
    const float before = state->elapsed;
    stepFrames(1);
    // Were the update scheduled twice after resuming, the clock would gain 2/60, about 0.033,
    // instead of 0.017. The tolerance only leaves room for float rounding.
    EXPECT_NEAR(state->elapsed - before, 1.0f / 60.0f, 1e-5);
    // Resuming closes the same overlay as quitting does, but must not open the map.
    EXPECT_EQ(mapOpened, 0);
}

TEST_F(ScreensTest, QuitGoesToTheMapWithCoinsUnchanged) {
    // An arbitrary balance, stored before the run, that must come out the same: a run that is quit
    // pays nothing and charges nothing.
    store().setIntegerForKey(StoredSettings::kCoins, 77);
    openRun();
    closeShop();
    tap("accelBtn");
    stepFrames(20);
    tap("pauseBtn");
    tap("quitBtn");  // before "PauseEnter" is over: nothing
    stepFrames(30);
    EXPECT_EQ(mapOpened, 0);
    // The same button works once the entering timeline is over, and the map opens only after the
    // overlay has had its frames to leave.
    tap("quitBtn");
    stepFrames(30);
    EXPECT_EQ(mapOpened, 1);
    EXPECT_EQ(resultsOpened, 0);
    EXPECT_EQ(store().getIntegerForKey(StoredSettings::kCoins, 0), 77);
    // Having quit, the layer must no longer hold the session.
    EXPECT_EQ(layer->getGameState(), nullptr);
}

TEST_F(ScreensTest, PauseShowsTheRunSoFar) {
    // The session is filled by hand and no level is loaded, so the overlay can be checked against
    // known figures.
    state = new GameState();
    state->location = 3;
    state->runCoins = 1234;
    state->distance = 56.9f;
    state->missionsComplete = 1;
    state->missionsTotal = 2;
    for (const char* name : {"Drive 1 mile", "Deliver 5 barrels"}) {
        auto* mission = new Achievement();
        mission->name = name;
        state->missions.emplace_back(mission);
    }
    // A bare layer without its designer file is enough, since it serves here only as the overlay's
    // owner and timeline delegate.
    PlayLayer* owner = PlayLayer::create();
    PauseLayer* overlay = PauseLayer::createLayer(owner, owner);
    ASSERT_NE(overlay, nullptr);
    overlay->setGameState(state);
    auto* picture = dynamic_cast<engine::Sprite*>(overlay->getMember("locSprite"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getSpriteFrame(), engine::SpriteFrameCache::shared().getSpriteFrameByName("loc3_on"));
    // Needed beside the comparison above: if the frame were missing from the cache, both sides
    // could be null and would still be equal.
    EXPECT_NE(picture->getSpriteFrame(), nullptr);
    EXPECT_EQ(textOf(overlay->getMember("coinsLabel")), "1,234");
    // Whole miles, cut and not rounded: 56.9 shows as 56.
    EXPECT_EQ(textOf(overlay->getMember("distanceLabel")), "56");
    EXPECT_EQ(textOf(overlay->getMember("numachLabel")), "1 of 2 missions complete");
    // The stars shown go by the two missions there are, not by the one completed, and the third
    // row is hidden along with its label.
    EXPECT_TRUE(overlay->getMember("star1")->isVisible());
    EXPECT_TRUE(overlay->getMember("star2")->isVisible());
    EXPECT_FALSE(overlay->getMember("star3")->isVisible());
    EXPECT_EQ(textOf(overlay->getMember("ach2Label")), "Deliver 5 barrels");
    EXPECT_FALSE(overlay->getMember("ach3Label")->isVisible());
    EXPECT_EQ(overlay->getAnimationManager()->getDelegate(), static_cast<engine::TimelineDelegate*>(owner));
    overlay->release();
}

// The longest shipped names are wider than the pause panel: they wrap to two
// lines at the size of the other rows, and the rows keep clear of each other,
// of the missions line and of the buttons.
TEST_F(ScreensTest, EveryPauseMissionLineFitsThePanel) {
    openRun();
    // Added before the pause button is pressed, because the overlay is made then and writes its
    // lines from the session.
    for (const char* name : {"Get caught by the police between 2 and 2.5 miles", "Drive 1 mile",
                             "Deliver 2 pieces of cargo in one run"}) {
        auto* mission = new Achievement();
        mission->name = name;
        state->missions.emplace_back(mission);
    }
    closeShop();
    stepFrames(30);
    tap("pauseBtn");
    stepFrames(30);  // "PauseEnter" done
    PauseLayer* overlay = layer->getPauseOverlay();
    ASSERT_NE(overlay, nullptr);
    Node* count = overlay->getMember("numachLabel");
    ASSERT_NE(count, nullptr);
    Node* resume = named("resumeBtn");
    ASSERT_NE(resume, nullptr);
    // Boxes on the screen: the buttons sit in a menu of their own.
    auto screenBox = [](Node* node) {
        // These nodes stand upright, so the converted corners are already the lower left and the
        // upper right.
        const engine::Size size = node->getContentSize();
        const Vec2 low = node->convertToWorldSpace(Vec2(0, 0)), high = node->convertToWorldSpace(Vec2(size.width, size.height));
        return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    Node* content = count->getParent();
    // The frame's right edge is given in the content's own points and turned into screen points,
    // the space in which the rows are measured.
    const float panelRight = content->convertToWorldSpace(Vec2(186, 0)).x;
    bool wrapped = false;
    for (int i = 1; i <= 3; ++i) {
        Node* line = overlay->getMember("ach" + std::to_string(i) + "Label");
        ASSERT_NE(line, nullptr);
        // Collected over all rows, since short names stay on one line and a single wrapped one is
        // enough.
        wrapped |= textOf(line).find('\n') != std::string::npos;
        const engine::Rect box = screenBox(line);
        EXPECT_LE(box.getMaxX(), panelRight + 0.01f) << textOf(line);  // inside the panel's frame
        // An equal scale shows that a long name was wrapped and not shrunk to fit.
        EXPECT_FLOAT_EQ(line->getScaleX(), count->getScaleX()) << textOf(line);  // as big as the other text
        // The y axis points up, so a row lies below the count when its top is no higher than the
        // count's bottom. The 0.01 allows for rounding in the conversions.
        EXPECT_LE(box.getMaxY(), screenBox(count).getMinY() + 0.01f) << textOf(line);
        EXPECT_GE(box.getMinY(), screenBox(resume).getMaxY()) << textOf(line);
        // The first row has no mission row above it; its upper neighbour is the count, checked
        // already.
        if (i == 1) continue;
        Node* above = overlay->getMember("ach" + std::to_string(i - 1) + "Label");
        EXPECT_LE(box.getMaxY(), screenBox(above).getMinY() + 0.01f) << textOf(above) << " / " << textOf(line);
    }
    EXPECT_TRUE(wrapped) << "the police mission is too long for one line";
}

TEST_F(ScreensTest, RecordFlagStandsAtTheBestDistanceAndTheGhostWaitsForTheFirstPress) {
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    // A record of 2 miles in 100 seconds for this location. It must be in the table before the run
    // opens, which is when the flag and the ghost are set up.
    ASSERT_TRUE(db->insertRecord(1, 1, 100.0f, 2.0f));
    openRun();
    closeShop();
    // 2 miles at 32 points a meter, one meter counting ten of road.
    const float perMile = 32.0f / 0.000621371f / 10.0f;
    Node* flag = layer->getRecordFlag();
    ASSERT_NE(flag->getParent(), nullptr);
    EXPECT_NEAR(flag->getPositionX(), state->startX + 2.0f * perMile, 0.5f);
    Node* ghost = layer->getGhost();
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(layer->getGhostSmoke(), nullptr);
    // The smoke hangs in the play layer beside the ghost and not below it, so its position has to
    // be kept in step with the ghost's, as checked further down.
    EXPECT_EQ(layer->getGhostSmoke()->getParent(), layer->getMember("playLayer"));
    EXPECT_FLOAT_EQ(ghost->getPositionX(), state->startX);
    stepFrames(30);
    // Half a second has passed without a press, so neither the ghost nor the miles may have moved.
    EXPECT_FLOAT_EQ(ghost->getPositionX(), state->startX);
    EXPECT_EQ(textOf(layer->getMember("distanceLabel")), "  0.0");
    // Held and not tapped, so that the truck goes on driving and the miles have grown by the end.
    hold("accelBtn");
    stepFrames(60);
    // The record's pace: 2 miles in 100 s, for one second of frames.
    EXPECT_NEAR(ghost->getPositionX() - state->startX, 2.0f / 100.0f * perMile, 0.5f);
    EXPECT_NEAR(layer->getGhostSmoke()->getPositionX() + 0.6f * ghost->getContentSize().width,
                ghost->getPositionX(), 0.5f);
    // The miles grow on the label, one decimal in five characters.
    stepFrames(120);
    const std::string miles = textOf(layer->getMember("distanceLabel"));
    EXPECT_EQ(miles.size(), 5u);
    // stof skips the leading blanks of the padded text.
    EXPECT_GT(std::stof(miles), 0.0f);
    EXPECT_EQ(miles, PlayLayer::formatDistance(state->distance));
}

TEST_F(ScreensTest, GhostSwitchedOffLeavesOnlyTheFlag) {
    DBUtil* db = DBUtil::sharedInstance();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->insertRecord(1, 1, 50.0f, 1.0f));
    // The switch is stored before the run opens, with a record in place, so the ghost is missing
    // because of the setting and not for want of a record.
    store().setBoolForKey(StoredSettings::kGhostTruck, false);
    openRun();
    EXPECT_NE(layer->getRecordFlag()->getParent(), nullptr);
    EXPECT_EQ(layer->getGhost(), nullptr);
    EXPECT_EQ(layer->getGhostSmoke(), nullptr);
}

TEST_F(ScreensTest, EmptyNitrousIsDimAndATouchOnItDoesNothing) {
    openRun();
    closeShop();
    EXPECT_EQ(textOf(layer->getMember("nitrousLabel")), "0");
    EXPECT_EQ(layer->getMember("nitrousBtn")->getOpacity(), 50);
    EXPECT_EQ(layer->getMember("nitrousLabel")->getOpacity(), 50);
    tap("nitrousBtn");
    // Neither flag may be set: the first would mean a boost is running, and the second would mark
    // the run as one that used nitrous.
    EXPECT_FALSE(state->nitrousActive);
    EXPECT_FALSE(state->usedNitrous);
}

} // namespace
