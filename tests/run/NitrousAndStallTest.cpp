// How a run goes on after nitrous, and how a run that cannot go on ends: through
// real runs on the flat test terrain with the frames running.
#include <cmath>

#include <box2d/box2d.h>

#include "RunTest.h"
#include "shell/StoredSettings.h"

using engine::Vec2;

namespace {

class HeldPedalTest : public RunTest {
protected:
    // Both wheel motors: enabled and at the given speed (within a hair).
    void expectMotors(bool enabled, float speed, const char* what) {
        int joints = 0;
        for (b2Joint* joint = layer->getWorld()->GetJointList(); joint; joint = joint->GetNext()) {
            if (joint->GetType() != e_wheelJoint) continue;
            auto* wheel = static_cast<b2WheelJoint*>(joint);
            EXPECT_EQ(wheel->IsMotorEnabled(), enabled) << what;
            if (enabled) {
                EXPECT_NEAR(wheel->GetMotorSpeed(), speed, 1e-3) << what;
            }
            ++joints;
        }
        EXPECT_EQ(joints, 2) << what;
    }
};

// A pedal held when the burn ends drives at once, as a fresh press would (a key,
// a trigger and a pad button hold the pedal the same way, as a finger on it);
// lifted during the burn, the truck rolls freely with its motors off.
TEST_F(HeldPedalTest, APedalStillHeldWhenTheBurnEndsDrivesAgain) {
    enum When { Before, During, Never };
    const struct {
        const char* what;
        const char* pedal;
        When pressed;       // before the nitrous press, during the burn, or not at all
        bool liftedInBurn;  // let go again before the burn ends
        bool drives;
        int direction;
    } cases[] = {
        {"forward held through the burn", "accelBtn", Before, false, true, 1},
        {"forward pressed during the burn and held", "accelBtn", During, false, true, 1},
        {"reverse held through the burn", "decelBtn", Before, false, true, -1},
        {"forward lifted during the burn", "accelBtn", Before, true, false, 1},
        {"no pedal at all", "accelBtn", Never, false, false, 1},
    };
    for (const auto& c : cases) {
        dropRun();
        engine::SettingsStore::shared().setIntegerForKey(StoredSettings::kNitrous, 1);
        startRun();
        if (c.pressed == Before) press(c.pedal, 1);
        stepFrames(30);
        press("nitrousBtn", 2);
        release("nitrousBtn", 2);
        ASSERT_TRUE(state->nitrousActive) << c.what;
        stepFrames(30);
        if (c.pressed == During) press(c.pedal, 1);
        stepFrames(30);
        if (c.liftedInBurn) release(c.pedal, 1);
        stepFrames(70);  // the two seconds are over
        ASSERT_FALSE(state->nitrousActive) << c.what;
        EXPECT_EQ(state->accelerating, c.drives) << c.what;
        if (c.drives) {
            EXPECT_EQ(state->direction, c.direction) << c.what;
            const double h = PlayLayer::healthFactor(state->health);
            expectMotors(true, static_cast<float>(-state->motorSpeed * c.direction * h), c.what);
            // And it goes on driving that way (once the burn's own speed is spent).
            stepFrames(60);
            const float x0 = truckX();
            stepFrames(60);
            EXPECT_GT((truckX() - x0) * static_cast<float>(c.direction), 50) << c.what;
            EXPECT_TRUE(state->accelerating) << c.what;
        } else {
            expectMotors(false, 0, c.what);
        }
    }
}

class StallTest : public RunTest {
protected:
    // Brought to a stand (on the flat test road a released truck coasts a long way).
    void stop() {
        for (engine::Node* part : {layer->getTruckBody(), layer->getFrontWheel(), layer->getRearWheel()}) {
            b2Body* b = layer->bodyOf(part);
            b->SetAngularVelocity(0);
            b->SetLinearVelocity(b2Vec2(0, 0));
        }
    }
    // Frames until the chase starts, or -1 within `limit`.
    int framesUntilChase(int limit) {
        for (int i = 1; i <= limit; ++i) {
            stepFrames(1);
            if (layer->isChaseOn()) return i;
        }
        return -1;
    }
};

// Before the first checkpoint a truck on its roof, or one that gets no further,
// starts the chase after a few seconds; the police then ends the run by contact,
// the coins are banked once and the results screen opens. A truck that gets on,
// however slowly, is left alone.
TEST_F(StallTest, ATruckThatCannotGoOnIsCaughtBeforeTheFirstCheckpoint) {
    enum How { OnItsRoof, StandingStill, Reversing, CrawlingOn };
    const struct {
        const char* what;
        How how;
        float chaseBy;  // seconds of run time after the trouble starts; 0: never
    } cases[] = {
        {"on its roof", OnItsRoof, PlayLayer::kRoofSeconds + 0.5f},
        {"standing still", StandingStill, PlayLayer::kStallSeconds + 0.5f},
        {"backing away", Reversing, PlayLayer::kStallSeconds + 0.5f},
        {"crawling on at a quarter of the motor's speed", CrawlingOn, 0},
    };
    for (const auto& c : cases) {
        dropRun();
        finished.reset();
        resultsOpened = mapOpened = 0;
        startRun();
        if (c.how == CrawlingOn) state->motorSpeed /= 4;
        press("accelBtn");
        stepFrames(30);  // the run's clock runs
        if (c.how != CrawlingOn) release("accelBtn");
        if (c.how == OnItsRoof) turnOver();
        if (c.how == StandingStill) stop();
        if (c.how == Reversing) press("decelBtn", 2);
        if (c.chaseBy == 0) {
            // Crawling on, however slowly, starts no chase of its own.
            for (int i = 0; i < 600 && state->checkpointsPassed == 0; ++i) {
                stepFrames(1);
                ASSERT_TRUE(!layer->isChaseOn() || state->checkpointsPassed > 0) << c.what << " at frame " << i;
            }
            EXPECT_GT(state->elapsed, PlayLayer::kStallSeconds + 1) << c.what << ": a fence came too soon";
            continue;
        }
        const int frames = framesUntilChase(static_cast<int>(std::lround(c.chaseBy * 60)));
        ASSERT_GT(frames, 0) << c.what;
        EXPECT_EQ(state->checkpointsPassed, 0) << c.what;
        if (c.how == OnItsRoof) {
            EXPECT_GT(std::abs(std::remainder(layer->getTruckBody()->getRotation(), 360.0f)),
                      PlayLayer::kRoofDegrees)
                << c.what;
        }
        // The police comes up from at most three units behind and ends the run.
        EXPECT_GE(state->copX, truckX() - 3 * state->copUnit - 1) << c.what;
        for (int i = 0; i < 60 * 60 && resultsOpened == 0; ++i) stepFrames(1);
        EXPECT_EQ(resultsOpened, 1) << c.what;
        EXPECT_EQ(mapOpened, 0) << c.what;
        ASSERT_TRUE(finished) << c.what;
        EXPECT_TRUE(finished->caughtByCop) << c.what;
        EXPECT_EQ(layer->getCoinsBankedCount(), 1) << c.what;
        state = nullptr;  // the results screen's now
    }
}

} // namespace
