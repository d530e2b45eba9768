// The desktop host: parses the options and hands the run to DesktopHost.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "HostOptions.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlLibrary.h"

int main(int argc, char** argv) {
    // Every line on the terminal says where it comes from; warnings and errors only
    // unless asked for more.
    engine::setLogPrefix("ridgehaul");
    std::string error;
    auto parsed = HostOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        engine::logError("%s", error.c_str());
        return HostOptions::kExitBadUsage;
    }
    if (parsed->help) {
        std::printf("%s", HostOptions::usage().c_str());
        return HostOptions::kExitOk;
    }
    if (parsed->version) {
        std::printf("%s", HostOptions::versionText().c_str());
        return HostOptions::kExitOk;
    }
    if (const char* wanted = std::getenv("RIDGEHAUL_LOG"); wanted && *wanted) {
        engine::LogLevel level = engine::LogLevel::Warning;
        if (engine::parseLogLevel(wanted, level))
            engine::setLogLevel(level);
        else
            engine::logWarning("RIDGEHAUL_LOG=%s is not error, warning, info or debug; showing warnings", wanted);
    }
    if (parsed->verbose) engine::setLogLevel(engine::LogLevel::Debug);
    int status = DesktopHost(*parsed).run();
    // A headless run never opened SDL; asking it to quit would load it.
    if (engine::SdlLibrary::isOpen(engine::SdlLibrary::Part::Sdl)) SDL_Quit();
    return status;
}
