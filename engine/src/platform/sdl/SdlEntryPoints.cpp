// The SDL and SDL_mixer functions the game calls, each a forwarder to the real
// one, found on its first call (see SdlLibrary.h). A function the game starts to
// use needs a line here, or the program does not link.
#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/platform/SdlLibrary.h"

// Defines a function under the library's own name with C linkage, so the game's calls bind to it
// without change. decltype(&name) takes the pointer type from the SDL header, and #name turns the
// same token into the string to look up, so the two cannot drift apart. The static is initialised
// once, even if two threads make the first call together, and later calls go straight through the
// stored pointer. That pointer is called without a check, so entryPoint must return a callable
// address. Returning the call also works for void functions, since C++ allows a void expression
// there.
#define RIDGEHAUL_FORWARD(part, ret, name, params, args)                                          \
    extern "C" ret SDLCALL name params {                                                           \
        static const auto real =                                                                   \
            reinterpret_cast<decltype(&name)>(engine::SdlLibrary::entryPoint(engine::SdlLibrary::Part::part, #name)); \
        return real args;                                                                          \
    }
// For functions of SDL itself. SDL_FORWARD(void, SDL_Delay, (Uint32 ms), (ms)) becomes a function
// SDL_Delay(Uint32 ms) that looks up "SDL_Delay" in Part::Sdl and ends in return real(ms). Both
// lists carry their own parentheses, which keep their commas from splitting the macro's arguments;
// a function without parameters takes (void) and (). The names in args must follow the order of
// params: swapping w and h in SDL_SetWindowSize would still compile and would swap the sizes. A
// function with a variable argument list does not fit this form, because args cannot pass the
// extra arguments on.
#define SDL_FORWARD(ret, name, params, args) RIDGEHAUL_FORWARD(Sdl, ret, name, params, args)
// For functions of SDL_mixer; it differs from SDL_FORWARD only in the part that is searched. The
// compiler does not notice the wrong macro, since the name and types still match the header, and
// the name would then be looked up in the wrong part on the first call. Every forwarder has its
// own static pointer, so each function is looked up separately and one that is never called is
// never looked up. Arguments and results pass through untouched, which leaves the library's own
// rules in force: a chunk from Mix_LoadWAV is still released with Mix_FreeChunk, and music from
// Mix_LoadMUS with Mix_FreeMusic.
#define MIX_FORWARD(ret, name, params, args) RIDGEHAUL_FORWARD(Mixer, ret, name, params, args)

// Start-up, errors, hints, time.
SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags))
SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
SDL_FORWARD(void, SDL_Quit, (void), ())
SDL_FORWARD(const char*, SDL_GetError, (void), ())
SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
SDL_FORWARD(Uint32, SDL_GetTicks, (void), ())
SDL_FORWARD(void, SDL_Delay, (Uint32 ms), (ms))

// Events and keys.
SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
SDL_FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
SDL_FORWARD(SDL_Keycode, SDL_GetKeyFromScancode, (SDL_Scancode scancode), (scancode))
SDL_FORWARD(const char*, SDL_GetKeyName, (SDL_Keycode key), (key))
SDL_FORWARD(const char*, SDL_GetScancodeName, (SDL_Scancode scancode), (scancode))

// The window and its OpenGL context.
SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), ())
SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
            (title, x, y, w, h, flags))
SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
SDL_FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
SDL_FORWARD(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
SDL_FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
SDL_FORWARD(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon))
SDL_FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
            (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
            (pixels, width, height, depth, pitch, format))
SDL_FORWARD(void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
SDL_FORWARD(void, SDL_GL_ResetAttributes, (void), ())
SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval))
SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))

// Game controllers, real and virtual.
SDL_FORWARD(int, SDL_NumJoysticks, (void), ())
SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index))
SDL_FORWARD(void, SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller))
SDL_FORWARD(const char*, SDL_GameControllerName, (SDL_GameController * gamecontroller), (gamecontroller))
SDL_FORWARD(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * gamecontroller), (gamecontroller))
SDL_FORWARD(Uint8, SDL_GameControllerGetButton,
            (SDL_GameController * gamecontroller, SDL_GameControllerButton button), (gamecontroller, button))
SDL_FORWARD(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * gamecontroller, SDL_GameControllerAxis axis),
            (gamecontroller, axis))
SDL_FORWARD(SDL_GameControllerButton, SDL_GameControllerGetButtonFromString, (const char* str), (str))
SDL_FORWARD(SDL_GameControllerAxis, SDL_GameControllerGetAxisFromString, (const char* str), (str))
SDL_FORWARD(SDL_Joystick*, SDL_JoystickOpen, (int device_index), (device_index))
SDL_FORWARD(void, SDL_JoystickClose, (SDL_Joystick * joystick), (joystick))
SDL_FORWARD(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick))
SDL_FORWARD(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device_index), (device_index))
SDL_FORWARD(int, SDL_JoystickAttachVirtual, (SDL_JoystickType type, int naxes, int nbuttons, int nhats),
            (type, naxes, nbuttons, nhats))
SDL_FORWARD(int, SDL_JoystickDetachVirtual, (int device_index), (device_index))
SDL_FORWARD(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick * joystick, int axis, Sint16 value), (joystick, axis, value))
SDL_FORWARD(int, SDL_JoystickSetVirtualButton, (SDL_Joystick * joystick, int button, Uint8 value),
            (joystick, button, value))

// Sound.
MIX_FORWARD(int, Mix_Init, (int flags), (flags))
MIX_FORWARD(void, Mix_Quit, (void), ())
MIX_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
            (frequency, format, channels, chunksize))
MIX_FORWARD(void, Mix_CloseAudio, (void), ())
MIX_FORWARD(int, Mix_AllocateChannels, (int numchans), (numchans))
MIX_FORWARD(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file))
MIX_FORWARD(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
MIX_FORWARD(Mix_Chunk*, Mix_GetChunk, (int channel), (channel))
MIX_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops))
MIX_FORWARD(int, Mix_HaltChannel, (int channel), (channel))
MIX_FORWARD(void, Mix_Pause, (int channel), (channel))
MIX_FORWARD(void, Mix_Resume, (int channel), (channel))
MIX_FORWARD(int, Mix_Paused, (int channel), (channel))
MIX_FORWARD(int, Mix_Playing, (int channel), (channel))
MIX_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume))
MIX_FORWARD(Mix_Music*, Mix_LoadMUS, (const char* file), (file))
MIX_FORWARD(void, Mix_FreeMusic, (Mix_Music * music), (music))
MIX_FORWARD(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops))
MIX_FORWARD(int, Mix_HaltMusic, (void), ())
MIX_FORWARD(void, Mix_PauseMusic, (void), ())
MIX_FORWARD(void, Mix_ResumeMusic, (void), ())
MIX_FORWARD(void, Mix_RewindMusic, (void), ())
MIX_FORWARD(int, Mix_PausedMusic, (void), ())
MIX_FORWARD(int, Mix_PlayingMusic, (void), ())
MIX_FORWARD(int, Mix_VolumeMusic, (int volume), (volume))
