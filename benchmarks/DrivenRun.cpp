/*
 * Plays one run by sending touches to a headless host and stepping it frame by frame. start() must
 * succeed first: it writes a save into a new directory, starts the host on it, leaves the shop and
 * holds the accelerator down. After that frame() and driveTo() advance the run, while miles() and
 * why() read the game state from the running scene. The play layer is looked up anew each time,
 * because the scene can change during any frame. The settings store is shared by the whole
 * process, so the save and the destructor both close it.
 */
#include "DrivenRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <box2d/box2d.h>

#include "shell/GameState.h"
#include "run/PlayLayer.h"
#include "RunStart.h"
#include "ScriptRunner.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kMaxSecondsPerMile = 120;

std::string freshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ridgehaul-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards the pattern holds the real name.
    // Callers append file names directly, hence the closing slash.
    if (!mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

// Every location and truck open, money for anything.
bool writeVeteranSave(const std::string& dataDir) {
    auto& store = engine::SettingsStore::shared();
    // Another file may still be open in the shared store, so it is closed before this one is
    // opened.
    store.close();
    store.open(dataDir + engine::SettingsStore::kFileName);
    // With this at 1, writeFirstRunDefaults leaves the save alone; otherwise it would set the
    // balances below back to zero.
    store.setIntegerForKey(StoredSettings::kDefaultsVersion, 1);
    store.setIntegerForKey(StoredSettings::kXpLevel, 30);
    store.setIntegerForKey(StoredSettings::kDollars, 100000);
    store.setIntegerForKey(StoredSettings::kCoins, 10000000);
    store.setBoolForKey(StoredSettings::kNewsletterEmail, true);
    for (int truck = 1; truck <= 10; ++truck) store.setBoolForKey(StoredSettings::truckUnlockedKey(truck), true);
    const bool written = store.flush();
    store.close();
    return written;
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

} // namespace

DrivenRun::DrivenRun(int location, int truck) : location_(location), truck_(truck) {}

DrivenRun::~DrivenRun() {
    // The host goes first, then the store, and the directory last, since both work with files in
    // it. A failed removal is ignored, as a destructor has nobody to report it to.
    if (host_) host_->finish();
    host_.reset();
    engine::SettingsStore::shared().close();
    if (!dataDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

bool DrivenRun::start() {
    dataDir_ = freshDirectory();
    if (dataDir_.empty()) {
        error_ = "no temporary directory";
        return false;
    }
    if (!writeVeteranSave(dataDir_)) {
        error_ = "the settings could not be written";
        return false;
    }
    HostOptions options;
    options.headless = true;
    options.dataDir = dataDir_;
    host_ = std::make_unique<DesktopHost>(options);
    if (!host_->start()) {
        error_ = "the host did not start";
        return false;
    }
    if (!RunStart::begin(location_, truck_)) {
        error_ = "the run could not be built";
        return false;
    }
    // The shop takes touches once its entering timeline is over.
    for (int i = 0; i < 90; ++i) frame();
    if (!tap("playBtn")) {
        error_ = "the power-up shop has no Play button";
        return false;
    }
    // Gives the game time to pass from the shop to the driving screen before the accelerator is
    // looked up.
    for (int i = 0; i < 60; ++i) frame();
    engine::Node* accelerator = ScriptRunner::findTapTarget("accelBtn");
    if (!accelerator || !driving()) {
        error_ = "the driving screen has no accelerator";
        return false;
    }
    // No touchEnded follows, so the pedal stays pressed for the rest of the run.
    host_->input().touchBegan(centreOf(accelerator));
    frame();
    if (!driving()->isStarted()) {
        error_ = "the run did not start";
        return false;
    }
    return true;
}

bool DrivenRun::tap(const std::string& name) {
    engine::Node* node = ScriptRunner::findTapTarget(name);
    if (!node) return false;
    // Worked out before any frame runs, because the press may already change the scene and take
    // the node with it.
    const engine::Vec2 point = centreOf(node);
    host_->input().touchBegan(point);
    frame();
    host_->input().touchEnded(point);
    frame();
    return true;
}

void DrivenRun::makeEndless() {
    PlayLayer* layer = driving();
    if (!layer) return;
    endless_ = true;
    // Fixtures of one negative group never touch, so the police car's contact
    // with the truck, which ends the run, never begins.
    constexpr int16 kNeverTouch = -42;
    for (engine::Node* part : {layer->getCopSprite(), layer->getTruckBody(), layer->getFrontWheel(), layer->getRearWheel()}) {
        b2Body* body = part ? layer->bodyOf(part) : nullptr;
        for (b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext()) {
            b2Filter filter = f->GetFilterData();
            // Only the group changes; category and mask bits are kept for contacts with fixtures
            // outside it.
            filter.groupIndex = kNeverTouch;
            f->SetFilterData(filter);
        }
    }
}

bool DrivenRun::frame() {
    ++frames_;
    // Health is refilled before every frame, so damage cannot add up from one frame to the next.
    if (endless_)
        if (PlayLayer* layer = driving(); layer && layer->getGameState()) layer->getGameState()->health = 100;
    host_->runFrame();
    PlayLayer* layer = driving();
    return layer && layer->getGameState() && !layer->getGameState()->gameOver;
}

bool DrivenRun::driveTo(float target) {
    // Caps the loop so that a stuck truck cannot keep it going forever. From 0 to 10 miles it
    // allows (10 + 1) * 120 * 60 = 79200 frames; the extra mile leaves some slack for short
    // distances.
    const long limit = static_cast<long>((target - miles() + 1) * kMaxSecondsPerMile * 60);
    for (long i = 0; i < limit && miles() < target; ++i)
        if (!frame()) return false;
    return miles() >= target;
}

PlayLayer* DrivenRun::driving() const {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    // The play layer counts only as the scene's first child; with any other screen there the
    // result is null, which callers must check.
    return dynamic_cast<PlayLayer*>(scene->getChildren().front());
}

float DrivenRun::miles() const {
    PlayLayer* layer = driving();
    return layer && layer->getGameState() ? layer->getGameState()->distance : 0;
}

std::string DrivenRun::why() const {
    PlayLayer* layer = driving();
    if (!layer || !layer->getGameState()) return "the driving screen is gone (" + ScriptRunner::runningScreenClass() + ")";
    const GameState* state = layer->getGameState();
    char line[160];
    std::snprintf(line, sizeof line, "%.2f miles after %ld frames, health %.1f, %s", state->distance, frames_,
                  state->health, state->gameOver ? (state->caughtByCop ? "caught" : "over") : "still driving");
    return line;
}
