#pragma once
// Real runs on a flat test terrain: a truck level file read by the level runtime
// into a real Box2D world, driven through touches and frames.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "RunSessionTest.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "levelkit/LevelSprite.h"
#include "run/PlayLayer.h"
#include "shell/GameState.h"

class RunTest : public RunSessionTest {
protected:
    void SetUp() override {
        RunSessionTest::SetUp();
        engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_TEST_FIXTURES);
        engine::Random::shared().setSeed(7);
    }

    // A screen wired the way its designer file wires it: control buttons bound by name.
    PlayLayer* startRun(int location = 1) {
        state = new GameState();
        state->location = location;
        layer = PlayLayer::create();
        auto* controls = engine::Layer::create();
        layer->addChild(controls, 5);
        const struct {
            const char* name;
            engine::Vec2 at;
        } buttons[] = {{"decelBtn", {40, 40}},    {"accelBtn", {440, 40}}, {"doublerBtn", {200, 290}},
                       {"wrenchBtn", {240, 290}}, {"nitrousBtn", {280, 290}}};
        for (const auto& b : buttons) {
            auto* node = engine::Node::create();
            node->setContentSize(engine::Size(30, 30));
            node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            node->setPosition(b.at);
            controls->addChild(node);
            layer->assignMember(b.name, node);
        }
        EXPECT_TRUE(layer->loadLevel(state));
        auto* scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::shared().runWithScene(scene);
        stepFrames(1);
        return layer;
    }

    void press(const char* button, int id = 1) {
        engine::Node* node = layer->getMember(button);
        engine::Director::shared().getTouchDispatcher().touchBegan(id, node->convertToWorldSpace(
                                                                           engine::Vec2(15, 15)));
    }
    void release(const char* button, int id = 1) {
        engine::Node* node = layer->getMember(button);
        engine::Director::shared().getTouchDispatcher().touchEnded(id, node->convertToWorldSpace(engine::Vec2(15, 15)));
    }
    float truckX() const { return layer->getTruckBody()->getPositionX(); }
    // Turns the truck over about its body's centre, its roof just above the road.
    void turnOver() {
        const float ratio = layer->pointsPerMeter();
        b2Body* body = layer->bodyOf(layer->getTruckBody());
        const b2Vec2 centre = body->GetPosition() + b2Vec2(0, 20 / ratio);
        for (engine::Node* part : {layer->getTruckBody(), layer->getFrontWheel(), layer->getRearWheel()}) {
            b2Body* b = layer->bodyOf(part);
            b->SetTransform(centre + centre - b->GetPosition() + b2Vec2(0, 20 / ratio), b->GetAngle() + b2_pi);
            b->SetAngularVelocity(0);
            b->SetLinearVelocity(b2Vec2(0, 0));
        }
    }
    // Drives until the first fence; returns what the load riding just before was worth
    // and how many pieces it had.
    std::pair<int, int> driveToFirstFence() {
        int worth = 0, pieces = 0;
        for (int i = 0; i < 60 * 60 && state->checkpointsPassed == 0; ++i) {
            worth = 0;
            pieces = 0;
            for (engine::Node* cargo : layer->spritesWithTag(PlayLayer::kTagCargo)) {
                worth += PlayLayer::cargoValue(cargo->getName().empty() ? nameOf(cargo) : cargo->getName());
                ++pieces;
            }
            stepFrames(1);
        }
        return {worth, pieces};
    }
    static std::string nameOf(engine::Node* sprite) {
        auto* levelSprite = levelkit::LevelSprite::fromNode(sprite);
        return levelSprite ? levelSprite->getUniqueName() : std::string();
    }
    // Puts a spare fence on the flat test ground `dx` points ahead of the truck.
    engine::Node* fenceAhead(float dx) {
        EXPECT_FALSE(layer->getFencePool().empty());
        engine::Node* fence = layer->getFencePool().back();
        layer->addCheckpoint(engine::Vec2(truckX() + dx, 100));
        return fence;
    }
    // Drives forward until a checkpoint more is counted; frames it took, or -1.
    int driveUntilCheckpoint(int maxFrames = 600) {
        const int before = state->checkpointsPassed;
        for (int i = 1; i <= maxFrames; ++i) {
            stepFrames(1);
            if (state->checkpointsPassed > before) return i;
        }
        return -1;
    }
    long soundCount(const char* sound) {
        const auto& calls = audio().calls();
        return std::count_if(calls.begin(), calls.end(),
                             [sound](const std::string& c) { return c.find(sound) != std::string::npos; });
    }
    int storedInt(const char* key) const { return engine::SettingsStore::shared().getIntegerForKey(key, 0); }

    // Takes the run off the stage and forgets its session, so that the next startRun
    // begins afresh (each case of a table its own run).
    void dropRun() {
        engine::Director::shared().reset();
        delete state;
        state = nullptr;
    }

    // The truck's spin a few frames after tilt samples (frame, x) arrive during a
    // drive; each call is a fresh run from the same seed, so only the samples differ.
    float spinAfterTilts(const std::vector<std::pair<int, double>>& samples) {
        dropRun();
        engine::Random::shared().setSeed(7);
        startRun();
        press("accelBtn");
        stepFrames(60);
        auto& accelerometer = engine::Director::shared().getAccelerometer();
        // A push is applied at the end of the frame that heard the sample and
        // turns the body in the next physics step: read the spin right after it.
        const int last = 7;
        for (int frame = 0; frame <= last; ++frame) {
            for (const auto& [at, x] : samples)
                if (at == frame) accelerometer.deliver({x, 0, 0, 0});
            stepFrames(1);
        }
        return layer->bodyOf(layer->getTruckBody())->GetAngularVelocity();
    }
};
