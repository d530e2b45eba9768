// The desktop host: parses the options, sets up the engine the way a phone host
// would, runs start-up and then the frame loop.
#include <cstdio>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "DesktopChannel.h"
#include "DesktopServices.h"
#include "HostOptions.h"
#include "RunStart.h"
#include "engine/core/Random.h"
#include "engine/analytics/Analytics.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#ifndef RIDGEHAUL_ASSET_DIR
#define RIDGEHAUL_ASSET_DIR "assets"
#endif

namespace {

int runHeadless(const HostOptions& options) {
    auto& director = engine::Director::shared();
    engine::NullRenderBackend backend;
    director.setRenderBackend(&backend);
    const float dt = 1.0f / 60.0f;
    long frames = options.frames < 0 ? 600 : options.frames;
    for (long i = 0; i < frames; ++i) director.mainLoop(dt);
    if (!options.run.empty()) std::printf("ridgehaul: %s\n", RunStart::report().c_str());
    std::printf("ridgehaul: %ld headless frames, %zu children in the running scene, data in %s\n", frames,
                director.getRunningScene() ? director.getRunningScene()->getChildrenCount() : 0,
                engine::FileUtils::shared().getWritablePath().c_str());
    director.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = HostOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "ridgehaul: %s\n%s", error.c_str(), HostOptions::usage().c_str());
        return 2;
    }
    HostOptions options = *parsed;
    if (options.help) {
        std::printf("%s", HostOptions::usage().c_str());
        return 0;
    }

    auto& files = engine::FileUtils::shared();
    files.setAssetRoot(options.assetsDir.empty() ? RIDGEHAUL_ASSET_DIR : options.assetsDir);
    files.setWritablePath(options.dataDir);
    engine::Analytics::shared().setOutputFile(files.getWritablePath() + "analytics.jsonl");
    engine::Random::shared().setSeed(options.seed);

    auto& director = engine::Director::shared();
    director.setFrameSize(engine::Size(static_cast<float>(options.width), static_cast<float>(options.height)));

    // The host's services answer from desktop stand-ins for the whole run.
    DesktopServices services(files.getWritablePath());
    DesktopChannel channel(services);
    HostChannel::install(&channel);

    AppDelegate app;
    if (!app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "ridgehaul: start-up failed\n");
        return 1;
    }
    if (!options.run.empty()) {
        int location = 0, truck = 0;
        if (!RunStart::parse(options.run, location, truck, error)) {
            std::fprintf(stderr, "ridgehaul: %s\n", error.c_str());
            return 2;
        }
        if (!RunStart::begin(location, truck)) return 1;
        RunStart::holdForward();
    }
    if (!options.headless)
        std::fprintf(stderr, "ridgehaul: this build has no window yet; running headless\n");
    int status = runHeadless(options);
    HostChannel::install(nullptr);
    return status;
}
