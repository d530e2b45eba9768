#pragma once
#include <string>

namespace engine {

// SDL and SDL_mixer, opened on first use instead of by the loader at every launch.
// Linked the usual way they and the libraries they pull in (sound servers, codecs,
// window systems: over sixty in all) cost a headless launch, which shows no
// window and plays no sound, about as much time as the whole rest of its start-up.
// So the program does not link them: their entry points that the game calls are
// small functions of the same names (SdlEntryPoints.cpp) that find the real one
// here on their first call. The window, the sound and the game controllers open
// the library first, so a missing one is a logged failure there, not a crash.
class SdlLibrary {
public:
    enum class Part { Sdl, Mixer };

    // Opens SDL, or SDL_mixer with SDL under it; true when it is (or already was) open.
    static bool open(Part part, std::string& error);
    static bool isOpen(Part part);
    // The real entry point `name` of `part`, opening it first. A library that cannot
    // be opened here is a fault of the caller (it did not open() first): logged, then abort.
    static void* entryPoint(Part part, const char* name);
};

} // namespace engine
