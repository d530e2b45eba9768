/*
 * Supplies the nodes, loaders and fixture with which tests read designer files. A registry or
 * loader table maps a class name to a loader, whose createNode makes the node, and the node is
 * then asked by name for its members and menu handlers. The nodes note what they are told in
 * public counters and vectors, which a test reads back after stepping frames. Sprite frame,
 * texture and font caches are shared by the whole process, so the fixture empties them before and
 * after each test.
 */
#pragma once
#include <string>
#include <vector>

#include "EngineTest.h"
#include "shell/OverlayLayerLoader.h"
#include "shell/ScreenLayer.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

// A screen as the game writes them, binding a few members of several kinds.
class TestScreen : public ScreenLayer {
public:
    // Bound members go through setRetained, so they are set back to null the same way. The casts
    // give the bare nullptr the pointer type of its field.
    ~TestScreen() override {
        engine::setRetained(title, static_cast<engine::LabelBMFont*>(nullptr));
        engine::setRetained(icon, static_cast<engine::Sprite*>(nullptr));
        engine::setRetained(wrongKind, static_cast<engine::Menu*>(nullptr));
        engine::setRetained(panel, static_cast<engine::Node*>(nullptr));
    }

    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override {
        // Noted before the bindings are tried, so names that match none of them are listed too.
        memberCalls.push_back(name);
        RIDGEHAUL_BIND_MEMBER("title", engine::LabelBMFont, title);
        RIDGEHAUL_BIND_MEMBER("icon", engine::Sprite, icon);
        RIDGEHAUL_BIND_MEMBER("wrongKind", engine::Menu, wrongKind);
        RIDGEHAUL_BIND_MEMBER("panel", engine::Node, panel);
        return false;
    }
    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override {
        RIDGEHAUL_BIND_SELECTOR("clickedPlay", clickedPlay);
        return {};
    }
    void onNodeLoaded(engine::Node*, engine::NodeLoader*) override { ++loadedCalls; }
    void timelineCompleted(const std::string& name) override { completed.push_back(name); }
    void clickedPlay(engine::Ref*) { ++plays; }

    engine::LabelBMFont* title = nullptr;
    engine::Sprite* icon = nullptr;
    engine::Menu* wrongKind = nullptr;
    engine::Node* panel = nullptr;
    std::vector<std::string> memberCalls;
    std::vector<std::string> completed;
    int loadedCalls = 0;
    int plays = 0;
};

// Counts its node-loaded calls and sees how many children it had by then.
class Panel : public engine::Node, public engine::NodeLoadedListener {
public:
    // The new node belongs to the autorelease pool: a caller that wants to keep it must retain it
    // or add it to a parent.
    static Panel* create() {
        auto* panel = new Panel();
        panel->autorelease();
        return panel;
    }
    void onNodeLoaded(engine::Node*, engine::NodeLoader*) override {
        ++loadedCalls;
        // Overwritten on each call, so the count belongs to the last one; read it together with
        // loadedCalls.
        childrenWhenLoaded = getChildrenCount();
    }
    int loadedCalls = 0;
    std::size_t childrenWhenLoaded = 0;
};

class PanelLoader : public engine::NodeLoader {
public:
    static PanelLoader* loader() {
        auto* loader = new PanelLoader();
        loader->autorelease();
        return loader;
    }
    engine::Node* createNode(engine::Node*, engine::DesignerReader&) override { return Panel::create(); }
};

// An overlay as the game writes them: raises its touches when "Enter" completes,
// removes itself when "Exit" completes.
class TestOverlay : public ScreenLayer {
public:
    // Outlives the overlays it counts. No method here sets it back to zero, so compare it with a
    // value taken beforehand.
    static int destroyed;
    ~TestOverlay() override { ++destroyed; }
    static TestOverlay* createLayer(engine::Ref* owner) {
        return createFromFile<TestOverlay>("overlay.ccbi", owner,
                                           {{"TestOverlay", ScreenLayerLoader<TestOverlay>::loader()},
                                            {"OverlayLayer", OverlayLayerLoader::loader()}});
    }
    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override {
        RIDGEHAUL_BIND_SELECTOR("clickedClose", clickedClose);
        return {};
    }
    void timelineCompleted(const std::string& name) override {
        completed.push_back(name);
        if (name == "Enter") addTouches(getChildren());
        // Kept as the last step: leaving the parent can release the last reference and destroy
        // this object, so no member may be touched afterwards.
        if (name == "Exit") removeFromParent();
    }
    // A click only starts "Exit". The overlay stays in its parent until timelineCompleted hears
    // that "Exit" has ended.
    void clickedClose(engine::Ref*) {
        ++closes;
        animationManager->run("Exit");
    }
    std::vector<std::string> completed;
    int closes = 0;
};

class TestScreenLoader : public engine::LayerLoader {
public:
    static TestScreenLoader* loader() {
        auto* loader = new TestScreenLoader();
        loader->autorelease();
        return loader;
    }
    engine::Node* createNode(engine::Node*, engine::DesignerReader&) override {
        auto* screen = new TestScreen();
        screen->autorelease();
        return screen;
    }
};

// The engine fixture reading this suite's fixtures, with clean caches.
class DesignerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_TEST_FIXTURES);
        clearCaches();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Clearing again here keeps these fixtures out of later suites in the same process.
        clearCaches();
    }
    static void clearCaches() {
        engine::SpriteFrameCache::shared().removeSpriteFrames();
        engine::TextureCache::shared().removeAllTextures();
        engine::BMFontConfiguration::purgeCache();
    }
    engine::LoaderRegistry* registry() {
        // Built anew on each call, so what one test registers does not reach another reader.
        engine::LoaderRegistry* r = engine::LoaderRegistry::create();
        r->registerLoader("TestScreen", TestScreenLoader::loader());
        r->registerLoader("Panel", PanelLoader::loader());
        return r;
    }
};
