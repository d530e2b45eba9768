#pragma once
#include <string>

#include "progress/DBUtil.h"
#include "EngineTest.h"
#include "shell/WallClock.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LabelBMFont.h"

// The menu screens read from the shipped designer files, shown in a running
// scene and pressed through the touch dispatcher, as a player would.
class MenuTest : public EngineTest {
protected:
    static constexpr std::int64_t kNow = 1'800'000'000;

    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::shared().setSearchPaths({"published", "published/ccbi"});
        engine::FileUtils::shared().setSearchResolutionsOrder({"sd"});
        engine::Director::shared().setDesignResolutionSize(480, 320, engine::ResolutionPolicy::ShowAll);
        DBUtil::purge();
        WallClock::setSource([] { return kNow; });
    }
    void TearDown() override {
        engine::Director::shared().reset();
        DBUtil::purge();
        WallClock::setSource({});
        EngineTest::TearDown();
    }

    engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

    // Runs `screen` (retained once by its createLayer) as the only child of the scene.
    void show(engine::Layer* screen) {
        ASSERT_NE(screen, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(screen);
        engine::Director::shared().runWithScene(scene);
        stepFrames(1);
    }

    engine::Node* running() const {
        engine::Scene* scene = engine::Director::shared().getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren()[0] : nullptr;
    }

    // A touch that begins and ends on the centre of `node`.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size& size = node->getContentSize();
        engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        auto& touches = engine::Director::shared().getTouchDispatcher();
        touches.touchBegan(7, centre);
        touches.touchEnded(7, centre);
    }

    void tapNamed(engine::Node* root, const std::string& name) {
        engine::Node* node = root->findDescendantByName(name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    }

    static std::string text(engine::Node* label) {
        auto* l = dynamic_cast<engine::LabelBMFont*>(label);
        return l ? l->getString() : "<no label>";
    }

    // Lets the entering timeline of whatever is on the stage finish.
    void settle(int frames = 60) { stepFrames(frames); }
};
