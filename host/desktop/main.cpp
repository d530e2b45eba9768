// The desktop host: parses the options and hands the run to DesktopHost.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "HostOptions.h"

int main(int argc, char** argv) {
    std::string error;
    auto parsed = HostOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "ridgehaul: %s\n%s", error.c_str(), HostOptions::usage().c_str());
        return 2;
    }
    if (parsed->help) {
        std::printf("%s", HostOptions::usage().c_str());
        return 0;
    }
    int status = DesktopHost(*parsed).run();
    SDL_Quit();
    return status;
}
