#include "BodyProbe.h"

#include <algorithm>
#include <cstdio>

#include "engine/scene/Director.h"
#include <box2d/box2d.h>

#include "run/GroundRayCastCallback.h"
#include "run/PlayLayer.h"
#include "shell/GameState.h"

void BodyProbe::onFrame(PlayLayer& layer) {
    const auto now = std::chrono::steady_clock::now();
    engine::Node* body = layer.getTruckBody();
    if (!body) return;
    if (!started_) {
        started_ = true;
        startX_ = body->getPositionX();
        load_ = layer.spritesWithTag(PlayLayer::kTagCargo);
        gone_.assign(load_.size(), false);
    } else {
        // The first frame carries the run's start-up; the rest are the drive.
        const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
        totalMs_ += ms;
        maxMs_ = std::max(maxMs_, ms);
        ++frames_;
    }
    last_ = now;
    if (!loadSettled_) {
        // A barrel that left the bed goes back to the pool and may come round
        // again as a new one: once gone, it stays counted as gone.
        for (std::size_t i = 0; i < load_.size(); ++i)
            gone_[i] = gone_[i] || load_[i]->getTag() != PlayLayer::kTagCargo;
        overHills_ = body->getPositionX() - startX_ >= kFirstHills;
        const GameState* state = layer.getGameState();
        // A fence pays for the load and takes it off the bed.
        loadSettled_ = overHills_ || (state && state->checkpointsPassed > 0);
        if (state && state->checkpointsPassed > 0) overHills_ = true;
    }
    // The camera follows the road, not the truck: a truck high above the road
    // under it leaves the top of the picture (and passes under the HUD).
    const float height = engine::Director::shared().getWinSize().height;
    b2Body* b = layer.bodyOf(body);
    if (height > 0 && b) {
        const float ratio = layer.pointsPerMeter();
        const float x = body->getPositionX(), y = body->getPositionY();
        GroundRayCastCallback ground;
        b->GetWorld()->RayCast(&ground, b2Vec2(x / ratio, y / ratio), b2Vec2(x / ratio, (y - 8 * height) / ratio));
        if (ground.fixture) {
            const float above = y - ground.point.y * ratio;
            top_ = std::max(top_, above / height);
            if (above > kOutOfPicture * height) ++framesAbove_;
        }
    }
}

int BodyProbe::loadKept() const { return static_cast<int>(std::count(gone_.begin(), gone_.end(), false)); }

const char* BodyProbe::csvHeader() { return "load_start,load_kept,over_hills,top,above,frame_ms_mean,frame_ms_max"; }

std::string BodyProbe::toCsv() const {
    char line[192];
    std::snprintf(line, sizeof line, "%d,%d,%d,%.3f,%.4f,%.3f,%.3f", loadStart(), loadKept(), overHills_ ? 1 : 0, top_,
                  above(), frameMsMean(), frameMsMax());
    return line;
}
