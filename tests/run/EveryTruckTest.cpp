// Every truck can be driven: holding forward from the start, and tipping the
// phone against a flip the way a player does, each of the ten trucks reaches the
// first checkpoint at each of the five locations within 90 seconds of game time,
// and sooner once all its upgrades are bought; on earth it brings its starting load
// over the first hills on the day it is bought.
#include <algorithm>
#include <cstdio>

#include "ShippedTruckTest.h"


namespace {

constexpr float kLimit = 90.0f;  // seconds of game time

#if defined(__SANITIZE_ADDRESS__)
// The instrumented build drives a diagonal of the matrix; the plain build all of it.
constexpr bool kFullMatrix = false;
#else
constexpr bool kFullMatrix = true;
#endif

class EveryTruckTest : public ShippedTruckTest, public ::testing::WithParamInterface<int> {
protected:
    // The run of one truck at one location, on its own seed (moved by `seedStep` for
    // another run of the same truck), after its first frame; the layer, or null.
    PlayLayer* startRun(int location, int truck, int upgrade, unsigned seedStep = 0) {
        PlayLayer* layer = openRun(location, truck, upgrade, static_cast<unsigned>(1000 + location * 10 + truck) + seedStep);
        if (layer) engine::Director::shared().drawFrame(kFrame);
        return layer;
    }

    // Game seconds until the first checkpoint is crashed, or a negative value.
    float timeToFirstCheckpoint(int location, int truck, int upgrade) {
        PlayLayer* layer = startRun(location, truck, upgrade);
        if (!layer) {
            closeRun();
            return -1;
        }
        auto& director = engine::Director::shared();
        pressForward();
        float reached = -1;
        for (int frame = 0; frame < static_cast<int>(kLimit / kFrame) + 60; ++frame) {
            tiltAgainstFlip(layer);
            director.drawFrame(kFrame);
            if (state->checkpointsPassed > 0) {
                reached = state->elapsed;
                lastCheckpointCoins = layer->getRunCoinCounter();
                break;
            }
            if (ended) break;
        }
        closeRun();
        return reached;
    }

    // The largest tilt of the body over a few seconds standing at the start, then
    // over a few seconds after driving off and letting go.
    std::pair<float, float> idleTilt(int location, int truck) {
        PlayLayer* layer = startRun(location, truck, 1);
        std::pair<float, float> worst{10, 10};
        if (!layer) {
            closeRun();
            return worst;
        }
        auto& director = engine::Director::shared();
        worst = {0, 0};
        for (int frame = 0; frame < 300; ++frame) {
            director.drawFrame(kFrame);
            worst.first = std::max(worst.first, std::abs(uprightAngle(layer)));
        }
        pressForward();
        for (int frame = 0; frame < 120; ++frame) {
            tiltAgainstFlip(layer);
            director.drawFrame(kFrame);
        }
        liftForward();
        for (int frame = 0; frame < 300; ++frame) {
            tiltAgainstFlip(layer);
            director.drawFrame(kFrame);
            worst.second = std::max(worst.second, std::abs(uprightAngle(layer)));
        }
        closeRun();
        return worst;
    }

    int lastCheckpointCoins = 0;  // what the first checkpoint of the last run paid
};

TEST_P(EveryTruckTest, StaysOnItsWheelsWhenLeftIdle) {
    const int location = GetParam();
    for (int truck = 1; truck <= 10; ++truck) {
        if (!kFullMatrix && truck != location && truck != location + 5) continue;
        const auto [standing, coasting] = idleTilt(location, truck);
        // A nose dip is fine; standing on the bumper or rolling over is not.
        EXPECT_LT(standing, 1.0f) << "truck " << truck << " at location " << location << " standing";
        EXPECT_LT(coasting, 1.0f) << "truck " << truck << " at location " << location << " after letting go";
        std::printf("location %d truck %2d idle: %.2f rad standing, %.2f coasting\n", location, truck, standing, coasting);
    }
}

TEST_P(EveryTruckTest, ReachesTheFirstCheckpointAndFasterWhenUpgraded) {
    const int location = GetParam();
    for (int truck = 1; truck <= 10; ++truck) {
        if (!kFullMatrix && truck != location && truck != location + 5) continue;
        const float base = timeToFirstCheckpoint(location, truck, 1);
        const int coins = lastCheckpointCoins;
        EXPECT_GT(base, 0) << "truck " << truck << " at location " << location << " never got there";
        EXPECT_LE(base, kLimit) << "truck " << truck << " at location " << location;
        const float full = timeToFirstCheckpoint(location, truck, 5);
        EXPECT_GT(full, 0) << "truck " << truck << " at location " << location << " upgraded never got there";
        EXPECT_LT(full, base) << "truck " << truck << " at location " << location;
        // What the first checkpoint paid is printed for tuning; flat out over the
        // hills much of the load is lost, as it should be.
        std::printf("location %d truck %2d: %.2f s, upgraded %.2f s, %d coins\n", location, truck, base, full, coins);
    }
}

// On the day it is bought a truck brings its starting load over the first hills:
// held flat out for the first 1,000 points on three seeds, every truck still has at
// least two thirds of it on the bed (truck 1 at location 4 keeps exactly that, the
// others five sixths or more). A body that rears up when it pulls away, or throws
// the barrels off the first crest, fails here. Not held on the moon, where under a
// fifth of the pull nearly every truck lifts its nose pulling away and the barrels
// tip back over the tailgate in the first three seconds; front weight that stops it
// costs the truck much of its distance (docs/balance.md).
TEST_P(EveryTruckTest, KeepsItsLoadOverTheFirstHills) {
    const int location = GetParam();
    if (location == 5) GTEST_SKIP() << "the moon: see above";
    constexpr float kFirstHills = 1000;  // points past the start
    for (int truck = 1; truck <= 10; ++truck) {
        if (!kFullMatrix && truck != location && truck != location + 5) continue;
        int started = 0, kept = 0;
        for (unsigned seed = 1; seed <= 3; ++seed) {
            PlayLayer* layer = startRun(location, truck, 1, seed * 7);
            ASSERT_NE(layer, nullptr);
            auto& director = engine::Director::shared();
            const std::vector<engine::Node*> load = layer->spritesWithTag(PlayLayer::kTagCargo);
            // A barrel that left the bed goes back to the pool and may come round
            // again as a new one: once gone, it stays counted as gone.
            std::vector<bool> gone(load.size(), false);
            const float startX = layer->getTruckBody()->getPositionX();
            bool over = false;
            pressForward();
            for (int frame = 0; frame < static_cast<int>(kLimit / kFrame) && !over; ++frame) {
                tiltAgainstFlip(layer);
                director.drawFrame(kFrame);
                if (ended || state->checkpointsPassed > 0) break;  // a fence pays for the load and takes it
                for (size_t i = 0; i < load.size(); ++i) gone[i] = gone[i] || load[i]->getTag() != PlayLayer::kTagCargo;
                over = layer->getTruckBody()->getPositionX() - startX >= kFirstHills;
            }
            EXPECT_TRUE(over) << "truck " << truck << " at location " << location << " seed " << seed
                              << " never got over the first hills";
            started += static_cast<int>(load.size());
            kept += static_cast<int>(std::count(gone.begin(), gone.end(), false));
            closeRun();
        }
        EXPECT_GT(started, 0) << "truck " << truck << " starts loaded";
        EXPECT_GE(3 * kept, 2 * started) << "truck " << truck << " at location " << location << " kept " << kept << " of "
                                         << started;
        std::printf("location %d truck %2d: kept %d of %d over the first hills\n", location, truck, kept, started);
    }
}

// On the moon a truck leaves a crest far higher than on earth; a fence it flies
// over is still the checkpoint it crossed (otherwise the spare fences run out
// and the police car never speeds up again).
TEST_P(EveryTruckTest, AFenceFlownOverHighIsStillCrossed) {
    PlayLayer* layer = startRun(GetParam(), 8, 5);
    ASSERT_NE(layer, nullptr);
    engine::Node* fence = nullptr;
    for (engine::Node* f : layer->spritesWithTag(5))
        if (std::find(layer->getFencePool().begin(), layer->getFencePool().end(), f) == layer->getFencePool().end())
            fence = f;
    ASSERT_NE(fence, nullptr) << "the first chunk places a fence";
    const float ptm = layer->pointsPerMeter();
    const b2Vec2 lift((fence->getPositionX() - 300) / ptm - layer->bodyOf(layer->getTruckBody())->GetPosition().x,
                      (fence->getPositionY() + 3000) / ptm - layer->bodyOf(layer->getTruckBody())->GetPosition().y);
    for (engine::Node* part : {layer->getTruckBody(), layer->getRearWheel(), layer->getFrontWheel()}) {
        b2Body* body = layer->bodyOf(part);
        body->SetTransform(body->GetPosition() + lift, body->GetAngle());
        body->SetLinearVelocity(b2Vec2(20, 0));
    }
    for (int frame = 0; frame < 120 && state->checkpointsPassed == 0; ++frame) engine::Director::shared().drawFrame(kFrame);
    EXPECT_EQ(state->checkpointsPassed, 1) << "a fence flown over 3,000 points up at location " << GetParam();
    closeRun();
}

// A barrel picked up on the road is dropped above the rear wheel onto whatever
// of the truck is there. Every truck's rear wheel must sit under its bed (or the
// van's roof or box), clear of the tailgate, or the barrel lands on the tailgate
// or in the tyre and is lost the moment it was loaded.
TEST_P(EveryTruckTest, APickedUpBarrelRidesOnTheTruck) {
    const int location = GetParam();
    for (int truck = 1; truck <= 10; ++truck) {
        PlayLayer* layer = startRun(location, truck, 1);
        ASSERT_NE(layer, nullptr);
        auto& director = engine::Director::shared();
        for (int frame = 0; frame < 60; ++frame) director.drawFrame(kFrame);
        engine::Node* barrel = layer->getCargoPool().back();
        layer->addCargoToTruck(barrel);
        for (int frame = 0; frame < 180; ++frame) director.drawFrame(kFrame);
        EXPECT_EQ(barrel->getTag(), 4) << "truck " << truck << " at location " << location << " lost the barrel";
        closeRun();
    }
}

// The wheels a player sees are the wheels the truck rolls on: each tyre's outermost
// fixture (a disc, a ring of small circles or a band of thin segments) reaches as
// far from its axle as the drawn tyre, whose frame is the tyre and a one-point margin.
class TruckTyresTest : public ShippedTruckTest {};

TEST_F(TruckTyresTest, RollOnTheTyresThatAreDrawn) {
    for (int truck = 1; truck <= 10; ++truck) {
        PlayLayer* layer = openRun(1, truck, 1, 1);
        ASSERT_NE(layer, nullptr);
        for (engine::Node* wheel : {layer->getRearWheel(), layer->getFrontWheel()}) {
            ASSERT_NE(wheel, nullptr);
            b2Body* body = layer->bodyOf(wheel);
            ASSERT_NE(body, nullptr);
            float reach = 0;
            for (const b2Fixture* fx = body->GetFixtureList(); fx; fx = fx->GetNext()) {
                const b2Shape* shape = fx->GetShape();
                if (shape->GetType() == b2Shape::e_circle) {
                    const auto* circle = static_cast<const b2CircleShape*>(shape);
                    reach = std::max(reach, circle->m_p.Length() + circle->m_radius);
                } else if (shape->GetType() == b2Shape::e_polygon) {
                    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
                    for (int i = 0; i < polygon->m_count; ++i)
                        reach = std::max(reach, polygon->m_vertices[i].Length() + polygon->m_radius);
                }
            }
            const float drawn = wheel->getContentSize().width / 2 - 1;
            EXPECT_NEAR(reach * layer->pointsPerMeter(), drawn, 0.1f) << "truck " << truck;
        }
        closeRun();
    }
}

INSTANTIATE_TEST_SUITE_P(Locations, EveryTruckTest, ::testing::Range(1, 6));

} // namespace
