/*
 * Checks how DesignerReader turns a designer file into a node tree and ties it to objects. Names
 * in the file are offered to the root screen or to a separate owner through bindMember, and button
 * handlers are looked up through bindMenuSelector. The fixture's read() loads the same file with a
 * new reader each time, and the tests then look at the bound members, the reference counts and the
 * log. Read nodes belong to the autorelease pool, so a test that drains it must first retain the
 * screen or give it a parent. A LogCapture has to exist before the read whose messages it should
 * catch.
 */
#include <gtest/gtest.h>

#include "TestScreens.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/TimelineManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

// An owner object that is not the root: binds one member and one handler.
class TestOwner : public Ref, public MemberBinder, public SelectorBinder {
public:
    TestOwner() = default;
    // Setting the member to null through setRetained() gives back the reference on the icon;
    // without it the icon would outlive the owner and the leak test below would fail.
    ~TestOwner() override { setRetained(ownerIcon, static_cast<Sprite*>(nullptr)); }
    bool bindMember(Ref* target, const std::string& name, Node* node) override {
        RIDGEHAUL_BIND_MEMBER("ownerIcon", Sprite, ownerIcon);
        // Reached for names the macro above did not take; false tells the reader that the name is
        // not bound here.
        return false;
    }
    MenuHandler bindMenuSelector(Ref* target, const std::string& name) override {
        RIDGEHAUL_BIND_SELECTOR("clickedOwner", clickedOwner);
        // An empty handler means that the name is unknown.
        return {};
    }
    void clickedOwner(Ref*) { ++clicks; }
    Sprite* ownerIcon = nullptr;
    int clicks = 0;
};

class BindingTest : public DesignerTest {
protected:
    // The result is null if the root is not a TestScreen. The caller does not own it: it lives
    // until the pool is drained unless something retains it.
    TestScreen* read(TestOwner* owner = nullptr) {
        DesignerReader* reader = DesignerReader::create(registry());
        return dynamic_cast<TestScreen*>(reader->readNodeGraphFromFile("binding.ccbi", owner));
    }
};

TEST_F(BindingTest, KnownNamesOfTheRightKindAreKeptAndRetained) {
    TestScreen* screen = read();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->title, nullptr);
    EXPECT_EQ(screen->title->getString(), "AB");
    ASSERT_NE(screen->icon, nullptr);
    ASSERT_NE(screen->panel, nullptr);
    EXPECT_EQ(screen->panel->getName(), "panel");
    // Held by the tree and by the screen once the frame's pool lets go.
    screen->retain();
    AutoreleasePool::shared().drain();
    EXPECT_EQ(screen->title->getReferenceCount(), 2u);
    EXPECT_EQ(screen->title->getParent(), screen);
    // Gives back the retain made before the drain. The pool has already let go, so this frees the
    // screen and its tree.
    screen->release();
}

TEST_F(BindingTest, BindingAgainReplacesAndReleasesTheNodeHeldBefore) {
    TestScreen* screen = read();
    ASSERT_NE(screen, nullptr);
    LabelBMFont* old = screen->title;
    old->retain();  // watch it after the screen lets go
    // Taken after the test's own retain, so the drop by exactly one below is the reference the
    // screen gave up.
    unsigned before = old->getReferenceCount();
    LabelBMFont* other = LabelBMFont::create("B", "font.fnt");
    EXPECT_TRUE(screen->bindMember(screen, "title", other));
    EXPECT_EQ(screen->title, other);
    EXPECT_EQ(other->getReferenceCount(), 2u);  // autorelease pool + screen
    EXPECT_EQ(old->getReferenceCount(), before - 1);
    old->release();
}

TEST_F(BindingTest, WrongKindKeepsNullAndLogsTheSourceLine) {
    // Created before read(), because the mismatch is logged while the file is loading.
    LogCapture capture;
    TestScreen* screen = read();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->wrongKind, nullptr);
    std::size_t matches = 0;
    for (const std::string& line : capture.lines())
        if (line.find("TestScreens.h function:bindMember line:") != std::string::npos) ++matches;
    // One mismatched name in the file must give one log line, neither none nor a repeat.
    EXPECT_EQ(matches, 1u);
    // Loading went on past the mismatch.
    EXPECT_NE(screen->panel, nullptr);
}

TEST_F(BindingTest, WrongKindReleasesWhatTheSlotHeld) {
    TestScreen* screen = read();
    ASSERT_NE(screen, nullptr);
    Menu* menu = Menu::create();
    EXPECT_TRUE(screen->bindMember(screen, "wrongKind", menu));
    EXPECT_EQ(screen->wrongKind, menu);
    LogCapture capture;
    // The answer is true although a Sprite does not fit the Menu slot: true means the name was
    // recognised, not that the node was kept. The slot is emptied instead of keeping the old menu.
    EXPECT_TRUE(screen->bindMember(screen, "wrongKind", Sprite::create()));
    EXPECT_EQ(screen->wrongKind, nullptr);
    EXPECT_EQ(menu->getReferenceCount(), 1u);  // only the pool's reference is left
    EXPECT_TRUE(capture.contains("function:bindMember line:"));
}

TEST_F(BindingTest, UnknownNamesAndOtherTargetsAnswerFalse) {
    TestScreen* screen = read();
    ASSERT_NE(screen, nullptr);
    // The reader offered every root-targeted name, and only those.
    const std::vector<std::string> offered = {"title", "icon", "wrongKind", "mystery", "menu",
                                              "playBtn", "deadBtn", "ownerBtn", "panel"};
    // The comparison covers order as well as content. Names meant for the owner would show up here
    // as extra entries.
    EXPECT_EQ(screen->memberCalls, offered);
    // The reader did offer "mystery", but no member has that name, so the screen declines it.
    EXPECT_FALSE(screen->bindMember(screen, "mystery", Node::create()));
    TestScreen* stranger = read();
    // The name is known but the target is another screen. Binding only answers for its own object,
    // so the title held here stays as it was.
    EXPECT_FALSE(screen->bindMember(stranger, "title", stranger->title));
    EXPECT_NE(screen->title, stranger->title);
}

TEST_F(BindingTest, OwnerTargetsGoToTheOwner) {
    TestOwner owner;
    TestScreen* screen = read(&owner);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(owner.ownerIcon, nullptr);
    // Only the member goes to the owner; the node itself still hangs in the screen's tree.
    EXPECT_EQ(owner.ownerIcon->getParent(), screen);
}

TEST_F(BindingTest, SelectorsResolveToHandlersOrNone) {
    TestOwner owner;
    LogCapture capture;
    TestScreen* screen = read(&owner);
    ASSERT_NE(screen, nullptr);
    Node* menu = screen->findDescendantByName("menu");
    ASSERT_NE(menu, nullptr);
    auto* play = dynamic_cast<MenuItemImage*>(menu->getChildByName("playBtn"));
    auto* dead = dynamic_cast<MenuItemImage*>(menu->getChildByName("deadBtn"));
    auto* ownerBtn = dynamic_cast<MenuItemImage*>(menu->getChildByName("ownerBtn"));
    ASSERT_TRUE(play && dead && ownerBtn);
    EXPECT_EQ(play->getTag(), 7);
    EXPECT_EQ(play->getHandlerName(), "clickedPlay");
    // The button keeps the name from the file even when nothing answers to it, so hasHandler() is
    // the way to tell whether a press will do anything.
    EXPECT_EQ(dead->getHandlerName(), "clickedNothing");
    EXPECT_TRUE(play->hasHandler());
    EXPECT_FALSE(dead->hasHandler());
    EXPECT_TRUE(capture.contains("no handler clickedNothing"));
    play->activate();
    EXPECT_EQ(screen->plays, 1);
    // This press must reach the owner's handler and not the screen's, so the count is read from
    // the owner.
    ownerBtn->activate();
    EXPECT_EQ(owner.clicks, 1);
    // The control-event variant answers none.
    EXPECT_FALSE(screen->bindControlSelector(screen, "clickedPlay"));
}

TEST_F(BindingTest, NodeLoadedRunsOnceAfterChildrenAreBound) {
    TestScreen* screen = read();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->loadedCalls, 1);
    auto* panel = dynamic_cast<Panel*>(screen->panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->loadedCalls, 1);
    // The panel noted its child count at the moment of the callback. Two means both children were
    // already attached; a callback made too early would have seen fewer.
    EXPECT_EQ(panel->childrenWhenLoaded, 2u);
}

TEST_F(BindingTest, MissingAndMalformedFilesGiveNullAndALogLine) {
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"nothere.ccbi", "designer file nothere.ccbi not found"},
        {"broken.ccbi", "broken.ccbi is not valid JSON"},
        {"noroot.ccbi", "noroot.ccbi has no \"root\" node"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged for an earlier file cannot satisfy a later
        // check.
        LogCapture capture;
        DesignerReader* reader = DesignerReader::create(registry());
        EXPECT_EQ(reader->readNodeGraphFromFile(c.file), nullptr) << c.file;
        EXPECT_TRUE(capture.contains(c.logged)) << c.file;
        // A failed read leaves no timeline manager behind, so callers must check for null here
        // too.
        EXPECT_EQ(reader->getAnimationManager(), nullptr);
    }
}

TEST_F(BindingTest, UnknownKindsAndBadEntriesAreLoggedAndSkipped) {
    LogCapture capture;
    DesignerReader* reader = DesignerReader::create(registry());
    Node* root = reader->readNodeGraphFromFile("unknown.ccbi");
    // The bad entries cost only themselves: the root is still returned.
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(capture.contains("unknown node kind Gizmo"));
    EXPECT_TRUE(capture.contains("no loader for class NotRegistered, reading it as Sprite"));
    EXPECT_TRUE(capture.contains("sprite frame nothere.png not found"));
    EXPECT_TRUE(capture.contains("animates unknown timeline Nope"));
    EXPECT_TRUE(capture.contains("sub-files nest too deep"));
    // The class without a loader was read as its base kind, so the node exists as a plain Sprite,
    // while the unknown kind Gizmo gives no node at all.
    EXPECT_NE(dynamic_cast<Sprite*>(root->getChildByName("stranger")), nullptr);
    EXPECT_EQ(root->getChildByName("gizmo"), nullptr);
}

TEST_F(BindingTest, ReadScreensAreFreedWhenNothingHoldsThem) {
    // The baseline is taken before anything is created, so the final comparison shows any object
    // left over from the read.
    std::size_t before = Ref::liveCount();
    {
        // The inner block ends the owner's life before the count, since its destructor releases
        // the icon it holds.
        TestOwner owner;
        TestScreen* screen = read(&owner);
        ASSERT_NE(screen, nullptr);
        Scene* scene = Scene::create();
        scene->addChild(screen);
        Director::shared().runWithScene(scene);
        stepFrames(2);
        Director::shared().reset();
    }
    // The pool and the caches can still hold objects after the scene is gone, so both are emptied
    // before counting.
    AutoreleasePool::shared().drain();
    clearCaches();
    EXPECT_EQ(Ref::liveCount(), before);
}
