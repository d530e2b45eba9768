#include "engine/platform/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {
struct Opened {
    void* handle = nullptr;
    std::string error;  // why the last attempt failed
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

Opened& opened(SdlLibrary::Part part) {
    static Opened sdl, mixer;
    return part == SdlLibrary::Part::Sdl ? sdl : mixer;
}

const char* fileOf(SdlLibrary::Part part) {
    return part == SdlLibrary::Part::Sdl ? RIDGEHAUL_SDL_LIBRARY : RIDGEHAUL_SDL_MIXER_LIBRARY;
}

// With the lock held.
bool openLocked(SdlLibrary::Part part, std::string& error) {
    Opened& lib = opened(part);
    if (lib.handle) return true;
#ifdef __EMSCRIPTEN__
    // The browser build links both in; there is no loader to ask.
    (void)error;
    lib.handle = &lib;
    return true;
#endif
    // Never closed: SDL keeps threads and handlers for the life of the process.
    lib.handle = dlopen(fileOf(part), RTLD_LAZY | RTLD_LOCAL);
    if (!lib.handle) {
        const char* why = dlerror();
        lib.error = std::string(fileOf(part)) + ": " + (why ? why : "cannot be opened");
        error = lib.error;
        return false;
    }
    return true;
}
} // namespace

bool SdlLibrary::open(Part part, std::string& error) {
    std::lock_guard<std::mutex> hold(lock());
    // The mixer's own link to SDL would load it anyway; opening SDL first keeps the
    // failure message about the library that is missing.
    if (part == Part::Mixer && !openLocked(Part::Sdl, error)) return false;
    return openLocked(part, error);
}

bool SdlLibrary::isOpen(Part part) {
    std::lock_guard<std::mutex> hold(lock());
    return opened(part).handle != nullptr;
}

void* SdlLibrary::entryPoint(Part part, const char* name) {
    std::string error;
    if (!open(part, error)) {
        logError("%s is needed for %s: %s", part == Part::Sdl ? "SDL" : "SDL_mixer", name, error.c_str());
        std::abort();
    }
    void* entry = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock());
        entry = dlsym(opened(part).handle, name);
    }
    if (!entry) {
        logError("%s has no %s (too old a version?)", fileOf(part), name);
        std::abort();
    }
    return entry;
}

} // namespace engine
