// No run stuck without an end: the police car catches the truck it reaches,
// whatever the truck's build, and nitrous never sets the wheels down inside a
// hill; through real runs of every shipped truck on the shipped terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ShippedTruckTest.h"
#include "run/GroundRayCastCallback.h"
#include "shell/StoredSettings.h"

namespace {

class NeverStuckTest : public ShippedTruckTest, public ::testing::WithParamInterface<int> {};

// A high truck (truck 5 stands tall on its wheels) once let the police car drive
// in under its chassis and stop there, touching nothing the catch counted, so the
// run never ended.
TEST_P(NeverStuckTest, AStoppedTruckIsCaughtWhateverItsHeight) {
    const int truck = GetParam();
    PlayLayer* layer = openRun(1, truck, 1, 500u + static_cast<unsigned>(truck));
    ASSERT_NE(layer, nullptr);
    auto& director = engine::Director::shared();
    director.drawFrame(kFrame);
    pressForward();
    for (int frame = 0; frame < 90; ++frame) {
        tiltAgainstFlip(layer);
        director.drawFrame(kFrame);
    }
    liftForward();
    // A stall starts the chase within seconds; the car then needs at most half a
    // minute to come up from three units behind.
    const float limit = state->elapsed + 45;
    while (!ended && state->elapsed < limit) director.drawFrame(kFrame);
    ASSERT_TRUE(ended) << "truck " << truck << ": no end by " << limit << " s";
    EXPECT_TRUE(ended->caughtByCop) << "truck " << truck;
    closeRun();
}

// Nitrous jumps the truck forward a step a frame. Fired on a climb, the ground a
// step ahead stood higher than the jump lifted it, and the wheels were set down
// inside the hill, where neither pedal moved them again.
TEST_P(NeverStuckTest, NitrousOnAClimbLeavesTheWheelsOnTheGround) {
    const int truck = GetParam();
    engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kNitrous, 20);
    PlayLayer* layer = openRun(1, truck, 1, 700u + static_cast<unsigned>(truck));
    ASSERT_NE(layer, nullptr);
    auto& director = engine::Director::shared();
    director.drawFrame(kFrame);
    const float ratio = layer->pointsPerMeter();
    // Where the ground's surface is under a point, in points; or -1e9 with none.
    auto groundUnder = [&](engine::Node* part) {
        const b2Vec2 at = layer->bodyOf(part)->GetPosition();
        GroundRayCastCallback callback;
        layer->getWorld()->RayCast(&callback, b2Vec2(at.x, at.y + 400 / ratio), b2Vec2(at.x, at.y - 400 / ratio));
        return callback.fixture ? callback.point.y * ratio : -1e9f;
    };
    pressForward();
    int burns = 0;
    for (int frame = 0; frame < 60 * 40 && !ended && state->checkpointsPassed < 3; ++frame) {
        tiltAgainstFlip(layer);
        // Nose up on a climb and no burn running: fire one.
        const float climb = layer->getTruckBody()->getRotation();
        if (!state->nitrousActive && climb < -8 && climb > -40 && frame % 30 == 0) {
            layer->clickedNitrous();
            ++burns;
        }
        director.drawFrame(kFrame);
        if (ended) break;
        for (engine::Node* wheel : {layer->getFrontWheel(), layer->getRearWheel()}) {
            const float ground = groundUnder(wheel);
            // The wheel's centre above the surface: it rides on the hill, not in it.
            ASSERT_GT(wheel->getPositionY(), ground)
                << "truck " << truck << " frame " << frame << (state->nitrousActive ? " (burning)" : "");
        }
    }
    EXPECT_GT(burns, 0) << "truck " << truck << " met no climb";
    closeRun();
}

INSTANTIATE_TEST_SUITE_P(Trucks, NeverStuckTest, ::testing::Range(1, 11));

} // namespace
