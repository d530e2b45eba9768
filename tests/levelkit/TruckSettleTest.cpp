// Every truck on every location: loaded as the driving screen builds a run, then
// left alone for 300 frames. It must come to rest on the ground, upright, with its
// cargo still on the bed.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EngineTest.h"
#include "shell/GameState.h"
#include "run/Terrain.h"
#include "run/TerrainListener.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "levelkit/LevelLoader.h"
#include "levelkit/LevelSprite.h"

using levelkit::LevelLoader;
using levelkit::LevelSprite;

namespace {

class NoCargoLayer : public TerrainListener {
public:
    void addNewCargo(const engine::Vec2&) override {}
    void addCheckpoint(const engine::Vec2&) override {}
};

void setFilter(LevelSprite* sprite, std::uint16_t category, std::uint16_t mask) {
    sprite->setCollisionFilter(category, mask);
}

void setDensity(LevelSprite* sprite, float density) {
    for (b2Fixture* f = sprite->getBody()->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(density);
    sprite->getBody()->ResetMassData();
}

// The wheel joint the driving screen makes: body A the truck, body B the wheel, at
// the wheel's position, vertical axis, motor on and still, a 4 Hz spring.
b2WheelJoint* makeWheelJoint(b2World& world, b2Body* truck, b2Body* wheel, const GameState& state) {
    b2WheelJointDef def;
    def.Initialize(truck, wheel, wheel->GetPosition(), b2Vec2(0, 1));
    def.enableMotor = true;
    def.motorSpeed = 0;
    def.maxMotorTorque = state.maxMotorTorque;
    b2LinearStiffness(def.stiffness, def.damping, 4.0f, state.dampingRatio, truck, wheel);
    return static_cast<b2WheelJoint*>(world.CreateJoint(&def));
}

struct TruckRun {
    int location;
    int truck;
};

std::string runName(const ::testing::TestParamInfo<TruckRun>& info) {
    return "location" + std::to_string(info.param.location) + "_truck" + std::to_string(info.param.truck);
}

class TruckSettleTest : public EngineTest, public ::testing::WithParamInterface<TruckRun> {};

TEST_P(TruckSettleTest, RestsUprightOnTheGroundWithItsCargo) {
    const TruckRun run = GetParam();
    // The shared fixture's asset root is relative to the working directory; use the tree's.
    engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_ASSET_DIR);
    engine::FileUtils::shared().setSearchPaths({"published"});
    GameState state;
    state.location = run.location;
    state.setTruck("truck" + std::to_string(run.truck));

    const float gravity = run.location == 5 ? -2.0f : -9.81f;
    b2World world(b2Vec2(0, gravity));
    world.SetAllowSleeping(true);
    world.SetContinuousPhysics(true);

    engine::Scene* scene = engine::Scene::create();
    engine::Director::shared().runWithScene(scene);
    engine::Node* playLayer = engine::Node::create();
    scene->addChild(playLayer);

    std::unique_ptr<LevelLoader> loader;
    // The driving screen's teardown order, also when an assertion leaves early:
    // the loader, then the terrain, then the world.
    struct Teardown {
        std::unique_ptr<LevelLoader>& loader;
        ~Teardown() {
            loader.reset();
            engine::Director::shared().reset();
            engine::AutoreleasePool::shared().drain();
        }
    } teardown{loader};
    loader = LevelLoader::loadFile("truck" + std::to_string(run.truck) + ".plhs");
    ASSERT_NE(loader, nullptr);

    engine::Random random(1234);
    NoCargoLayer layer;
    Terrain* terrain = Terrain::create(&world);
    terrain->setRandom(&random);
    playLayer->addChild(terrain);
    ASSERT_TRUE(loader->addObjectsToWorld(&world, playLayer));
    terrain->setPointsPerMeter(loader->getPointsPerMeter());
    terrain->setLayer(&layer);
    terrain->setLocation(run.location);
    terrain->setOffSetX(0);

    auto bodies = loader->spritesWithTag(1);
    ASSERT_FALSE(bodies.empty());
    LevelSprite* truck = bodies.back();
    LevelSprite* rear = loader->spriteWithUniqueName("rearWheel");
    LevelSprite* front = loader->spriteWithUniqueName("frontWheel");
    ASSERT_NE(rear, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(rear->getTag(), 6);
    EXPECT_EQ(front->getTag(), 7);

    setDensity(truck, state.bodyDensity);
    setFilter(truck, 0x0016, 0x0005);
    for (LevelSprite* wheel : {rear, front}) {
        setDensity(wheel, state.bodyDensity * state.wheelDensityFactor);
        for (b2Fixture* f = wheel->getBody()->GetFixtureList(); f; f = f->GetNext()) f->SetFriction(state.wheelFriction);
    }
    setFilter(rear, 0x0002, 0x0001);
    setFilter(front, 0x0002, 0x0005);
    makeWheelJoint(world, truck->getBody(), front->getBody(), state);
    makeWheelJoint(world, truck->getBody(), rear->getBody(), state);

    const auto cargo = loader->spritesWithTag(4);
    ASSERT_GE(cargo.size(), 2u);
    const float startX = truck->getPositionX();

    for (int frame = 0; frame < 300; ++frame) {
        world.Step(0.03f, 8, 1);
        for (LevelSprite* sprite : loader->allSprites()) sprite->updateFromBody();
    }

    // On the ground: both wheels touch it, the body does not, and it has stopped.
    EXPECT_TRUE(rear->isTouchingTag(3));
    EXPECT_TRUE(front->isTouchingTag(3));
    EXPECT_FALSE(truck->isTouchingTag(3));
    EXPECT_LT(truck->getBody()->GetLinearVelocity().Length(), 0.05f);
    EXPECT_NEAR(truck->getPositionX(), startX, 4.0f);
    // Upright.
    EXPECT_LT(std::fabs(truck->getRotation()), 3.0f);
    // The cargo rides on the bed: resting on the body, within its length, never
    // having touched the ground.
    const float halfLength = truck->getContentSize().width / 2;
    for (LevelSprite* piece : cargo) {
        EXPECT_FALSE(piece->isTouchingTag(3)) << piece->getUniqueName();
        EXPECT_TRUE(piece->isTouchingTag(1)) << piece->getUniqueName();
        EXPECT_LT(std::fabs(piece->getPositionX() - truck->getPositionX()), halfLength) << piece->getUniqueName();
        EXPECT_LT(piece->getBody()->GetLinearVelocity().Length(), 0.05f) << piece->getUniqueName();
        EXPECT_LT(std::fabs(piece->getRotation()), 5.0f) << piece->getUniqueName();
    }
}

std::vector<TruckRun> allRuns() {
    std::vector<TruckRun> runs;
    for (int location = 1; location <= 5; ++location)
        for (int truck = 1; truck <= 10; ++truck) runs.push_back({location, truck});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(AllTrucks, TruckSettleTest, ::testing::ValuesIn(allRuns()), runName);

} // namespace
