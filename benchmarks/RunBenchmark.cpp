// ridgehaul-bench: what one game frame of a run costs next to its Box2D step.
//
// Truck 1 at location 1 (or `--truck T --location L`) is driven the way the headless demo drives it (Play on
// the shop, forward held, tilted against flips) for 3,000 frames. Each frame is
// timed whole (scheduler, drive loop, physics, actions and drawing with the
// backend in use); the physics step of the same frame is timed by the driving
// screen with the steady clock around b2World::Step. One JSON line goes to stdout:
//   {"backend":"null","frames":3000,"frame_us_median":...,"physics_us_median":...,"ratio":...,...}
// (the means beside the medians are what the browser's page compares best: its clock
// reads in steps of 5 µs, so its medians fall on that grid while its means do not).
// With --gl the frames are drawn by the OpenGL backend into a window (run it
// under Xvfb without a display), and each frame waits for the GPU to finish.
// With --paced the frames come a sixtieth of a second apart, as on a display,
// instead of back to back (the browser's page has the same switch, ?paced=1).
#include <SDL.h>
#include <box2d/box2d.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "run/PlayLayer.h"
#include "RunStart.h"
#include "ScratchDir.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr long kDefaultFrames = 3000;

struct BenchOptions {
    bool gl = false;
    bool paced = false;
    long frames = kDefaultFrames;
    std::string assets;
    int truck = 1, location = 1;
};

bool parseArgs(int argc, char** argv, BenchOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--gl") {
            options.gl = true;
        } else if (arg == "--paced") {
            options.paced = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::strtol(argv[++i], nullptr, 10);
            if (options.frames <= 0) return false;
        } else if (arg == "--truck" && i + 1 < argc) {
            options.truck = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            if (options.truck < 1 || options.truck > 10) return false;
        } else if (arg == "--location" && i + 1 < argc) {
            options.location = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            if (options.location < 1 || options.location > 5) return false;
        } else if (arg == "--assets" && i + 1 < argc) {
            options.assets = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(mid), values.end());
    return values[mid];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}



} // namespace

int main(int argc, char** argv) {
    BenchOptions bench;
    if (!parseArgs(argc, argv, bench)) {
        std::fprintf(stderr, "usage: ridgehaul-bench [--gl] [--paced] [--frames N] [--truck T] [--location L] "
                             "[--assets DIR]\n");
        return 2;
    }
    ScratchDir scratch;
    if (scratch.path().empty()) {
        std::fprintf(stderr, "ridgehaul-bench: no scratch directory for the run's data\n");
        return 1;
    }
    HostOptions options;
    options.headless = !bench.gl;
    options.seed = 1;
    options.dataDir = scratch.path();
    options.assetsDir = bench.assets;

    DesktopHost host(options);
    if (!host.start()) return host.exitCode() ? host.exitCode() : 1;
    // The run is opened here rather than by the host's --run, so the host's own
    // report of it does not join the JSON line on stdout.
    if (!RunStart::begin(bench.location, bench.truck)) {
        host.finish();
        return 1;
    }
    if (bench.gl && host.isHeadless()) {
        std::fprintf(stderr, "ridgehaul-bench: --gl needs a display with OpenGL (try xvfb-run)\n");
        host.finish();
        return 1;
    }

    auto& director = engine::Director::shared();
    const float dt = DesktopHost::kFrameDt;
    std::vector<double> frameUs, physicsUs;
    frameUs.reserve(static_cast<std::size_t>(bench.frames));
    physicsUs.reserve(static_cast<std::size_t>(bench.frames));
    long drawCalls = 0;
    using Clock = std::chrono::steady_clock;
    for (long frame = 0; frame < bench.frames; ++frame) {
        if (bench.gl) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
        }
        // A display's pace: the frame starts after the rest of a sixtieth of a second
        // asleep, with the caches as the machine's other work left them.
        if (bench.paced) usleep(static_cast<useconds_t>(dt * 1e6f));
        RunStart::driveDemo();
        const Clock::time_point start = Clock::now();
        director.mainLoop(dt);
        if (bench.gl) glFinish();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        PlayLayer* layer = PlayLayer::running();
        // Frames before the run's screen is on the stage have no world to step.
        if (!layer || !layer->getWorld()) continue;
        frameUs.push_back(us);
        physicsUs.push_back(layer->getLastStepMicroseconds());
        drawCalls += director.getRenderer().drawCallsLastFrame();
    }
    const std::string report = RunStart::report();
    host.finish();

    const double frameMedian = median(frameUs);
    const double physicsMedian = median(physicsUs);
    std::printf("{\"backend\":\"%s\",\"frames\":%zu,\"frame_us_median\":%.2f,\"frame_us_p99\":%.2f,"
                "\"physics_us_median\":%.2f,\"physics_us_p99\":%.2f,\"ratio\":%.3f,\"draw_calls_mean\":%.1f,"
                "\"frame_us_mean\":%.2f,\"physics_us_mean\":%.2f,\"frame_us_mean_by_thousand\":[",
                bench.gl ? "gl" : "null", frameUs.size(), frameMedian, percentile(frameUs, 99), physicsMedian,
                percentile(physicsUs, 99), physicsMedian > 0 ? frameMedian / physicsMedian : 0.0,
                frameUs.empty() ? 0.0 : static_cast<double>(drawCalls) / static_cast<double>(frameUs.size()),
                mean(frameUs), mean(physicsUs));
    // The frame's mean over each thousand frames, as the browser's page gives it.
    for (std::size_t from = 0; from < frameUs.size(); from += 1000) {
        const std::vector<double> part(frameUs.begin() + static_cast<long>(from),
                                       frameUs.begin() + static_cast<long>(std::min(from + 1000, frameUs.size())));
        std::printf("%s%.2f", from ? "," : "", mean(part));
    }
    std::printf("]}\n");
    std::fprintf(stderr, "ridgehaul-bench: %s\n", report.c_str());
    return frameUs.empty() ? 1 : 0;
}
