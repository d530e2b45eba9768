#include "engine/audio/AlsaMessages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {

// ALSA's own types, spelled out: the program does not build against ALSA's
// headers, it only finds the library SDL uses, when there is one.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);
using ErrorText = const char* (*)(int err);

ErrorText g_errorText = nullptr;

// The line ALSA would have printed, minus its "ALSA lib " prefix, into the log.
void toLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512] = "";
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(text, sizeof text, fmt, args);
        va_end(args);
    }
    const char* why = err != 0 && g_errorText ? g_errorText(err) : nullptr;
    log("ALSA lib %s:%d:(%s) %s%s%s", file ? file : "?", line, function ? function : "?", text, why ? ": " : "",
        why ? why : "");
}

bool install() {
#ifdef __EMSCRIPTEN__
    // A browser has no ALSA and no loader to ask (dlopen there aborts the page).
    return false;
#endif
    // Kept open for the life of the process: SDL opens (and shares) the same library.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) {
        log("AlsaMessages: no ALSA library (%s)", dlerror());
        return false;
    }
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    g_errorText = reinterpret_cast<ErrorText>(dlsym(alsa, "snd_strerror"));
    if (!set || set(&toLog) != 0) {
        log("AlsaMessages: ALSA's messages cannot be taken over; they stay on standard error");
        return false;
    }
    return true;
}

} // namespace

bool AlsaMessages::routeToLog() {
    static std::once_flag once;
    static bool routed = false;
    std::call_once(once, [] { routed = install(); });
    return routed;
}

} // namespace engine
