#pragma once

namespace engine {

// ALSA, the library SDL's sound opens under it on Linux, prints its complaints
// ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default") straight
// onto standard error, several lines at every launch on a machine with no sound
// card. They say nothing a player can act on, so they go to the log at debug
// level instead, where --verbose shows them.
class AlsaMessages {
public:
    // Makes the log ALSA's error handler, once; true when ALSA is there to take it.
    // Call before SDL opens its sound: the handler belongs to the one ALSA library
    // of the process, which SDL then finds already loaded.
    static bool routeToLog();
};

} // namespace engine
