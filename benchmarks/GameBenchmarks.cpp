// Speed and size of the game as a player meets them, through the real desktop
// host running headless (the null renderer still walks the scene and batches
// every draw call, so draw calls are those a window would get). Each figure and
// the command that reproduces it is listed in docs/performance.md.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "DesktopHost.h"
#include "DrivenRun.h"
#include "run/PlayLayer.h"
#include "ScratchDir.h"
#include "ScriptRunner.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

namespace {

using Clock = std::chrono::steady_clock;

// The run every driving figure is taken on: the first location and the first truck.
constexpr int kLocation = 1;
constexpr int kTruck = 1;
// Frames measured per distance: ten seconds of play at 60 frames a second.
constexpr int kFramesPerDistance = 600;

double peakResidentMegabytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

long nodesIn(const engine::Node* node) {
    long count = 1;
    for (const engine::Node* child : node->getChildren()) count += nodesIn(child);
    return count;
}

long bodiesIn(const b2World* world) {
    long count = 0;
    for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext()) ++count;
    return count;
}


// What a launch leaves in the process is dropped, so the next one loads its
// textures and sprite frames from the files again like a fresh process.
void forgetLaunch() {
    engine::SpriteFrameCache::shared().removeUnusedSpriteFrames();
    engine::TextureCache::shared().removeUnusedTextures();
    engine::SettingsStore::shared().close();
}

void startUpToFirstMenuFrame(benchmark::State& state) {
    // One launch before the timed ones, so those are everyday launches (the first
    // launch also copies the progress database).
    ScratchDir dir;
    if (dir.path().empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    HostOptions options;
    options.headless = true;
    options.dataDir = dir.path();
    {
        DesktopHost first(options);
        if (!first.start()) {
            state.SkipWithError("the host did not start");
            return;
        }
        first.runFrame();
        first.finish();
    }
    forgetLaunch();
    for (auto _ : state) {
        DesktopHost host(options);
        host.start();
        host.runFrame();
        state.PauseTiming();
        const std::string screen = ScriptRunner::runningScreenClass();
        host.finish();
        forgetLaunch();
        state.ResumeTiming();
        if (screen != "MainLayer") {
            state.SkipWithError(("the first frame showed " + screen).c_str());
            return;
        }
    }
}
BENCHMARK(startUpToFirstMenuFrame)->Name("StartUp/ToFirstMainMenuFrame")->Unit(benchmark::kMillisecond);

// Brings a fresh run to `miles` before anything is timed. The run is made
// endless (DrivenRun::makeEndless): a real one is caught within a few miles.
std::unique_ptr<DrivenRun> runAt(benchmark::State& state, float miles) {
    auto run = std::make_unique<DrivenRun>(kLocation, kTruck);
    if (!run->start()) {
        state.SkipWithError(run->error().c_str());
        return nullptr;
    }
    run->makeEndless();
    if (!run->driveTo(miles)) {
        state.SkipWithError(("the run ended before the distance was reached: " + run->why()).c_str());
        return nullptr;
    }
    return run;
}

double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto mid = static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    return values[static_cast<std::size_t>(mid)];
}

double percentileOf(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

// One whole frame of a run at the given distance: scheduler, drive loop with its
// physics step, camera, terrain and background, and the scene drawn. Next to it
// the bare Box2D step of the same world in the same frame, timed with the
// steady clock around b2World::Step (the drive loop's fixed 0.03 s step with 8 velocity and 1
// position iteration). Counters in microseconds: frame and step medians, their
// ratio, and the slowest frames (p99, max).
void driveFrame(benchmark::State& state) {
    const auto miles = static_cast<float>(state.range(0));
    std::unique_ptr<DrivenRun> run = runAt(state, miles);
    if (!run) return;
    auto& renderer = engine::Director::shared().getRenderer();
    const b2World* world = run->driving()->getWorld();
    long drawCalls = 0;
    std::vector<double> frameUs, stepUs;
    frameUs.reserve(kFramesPerDistance);
    stepUs.reserve(kFramesPerDistance);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool going = run->frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (!going) {
            state.SkipWithError("the run ended while measured");
            return;
        }
        frameUs.push_back(seconds * 1e6);
        stepUs.push_back(run->driving()->getLastStepMicroseconds());
        drawCalls += renderer.drawCallsLastFrame();
    }
    const double frameMedian = medianOf(frameUs), stepMedian = medianOf(stepUs);
    state.counters["frameUs"] = frameMedian;
    state.counters["stepUs"] = stepMedian;
    state.counters["frame/step"] = stepMedian > 0 ? frameMedian / stepMedian : 0;
    state.counters["p99Us"] = percentileOf(frameUs, 99);
    state.counters["maxUs"] = percentileOf(frameUs, 100);
    state.counters["miles"] = run->miles();
    state.counters["drawCalls"] = static_cast<double>(drawCalls) / static_cast<double>(frameUs.size());
    state.counters["bodies"] = static_cast<double>(bodiesIn(world));
    state.counters["nodes"] = static_cast<double>(nodesIn(engine::Director::shared().getRunningScene()));
    state.counters["peakRssMB"] = peakResidentMegabytes();
}
BENCHMARK(driveFrame)
    ->Name("Drive/Frame")
    ->ArgName("miles")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(kFramesPerDistance)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// What a hard landing costs the frame besides its own work: the truck's health is
// written to the settings store and flushed, which copies the store and hands the
// copy to the writer thread, with the keys a run's player has. The
// ...AndWait form also waits until the copy is on disk (a synced temporary file
// renamed over the old one, the folder synced): what every flush cost the frame
// before the writer thread, and what the results screen still waits for once.
void healthWriteAndFlush(benchmark::State& state) {
    std::unique_ptr<DrivenRun> run = runAt(state, 0);
    if (!run) return;
    auto& store = engine::SettingsStore::shared();
    const bool wait = state.range(0) != 0;
    float health = 100;
    for (auto _ : state) {
        health = health > 1 ? health - 0.5f : 100;
        store.setFloatForKey(StoredSettings::kHealth, health);
        if (!(wait ? store.flushAndWait() : store.flush())) {
            state.SkipWithError("the settings store could not be flushed");
            return;
        }
    }
    store.flushAndWait();
    state.counters["keys"] = static_cast<double>(store.keys().size());
}
BENCHMARK(healthWriteAndFlush)->Name("Store/HealthWriteAndFlush")->ArgName("wait")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
