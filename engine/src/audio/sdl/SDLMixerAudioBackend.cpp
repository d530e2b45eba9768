/*
 * Plays one background track and many short effects through SDL_mixer, or hands back a silent
 * backend when no device opens. Files are decoded on first use and kept by path in two maps that
 * own them. Starting an effect yields an id, recorded in channelOwner_ for the channel it got;
 * later calls turn the id back into a channel through channelOf, so an effect that has ended is
 * simply not found. channelOwner_ must stay as long as channelCount_, and sounds must be freed
 * before the mixer closes.
 */
#include "engine/audio/SDLMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/AlsaMessages.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlLibrary.h"

namespace engine {

namespace {
constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 64;

// Rounds to the nearest of the mixer's 0 to 128 steps: 0.7 gives 89.6 + 0.5 = 90.1, so 90, where a
// bare cast would give 89.
int mixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
} // namespace

struct SDLMixerAudioBackend::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

struct SDLMixerAudioBackend::Music {
    Mix_Music* music = nullptr;
    ~Music() {
        if (music) Mix_FreeMusic(music);
    }
};

// Gives a usable backend even on failure, so callers need no null check; the static flag keeps the
// message to one per process.
std::unique_ptr<AudioBackend> SDLMixerAudioBackend::open() {
    static bool warned = false;
    std::string error;
    if (auto backend = tryOpen(error)) return backend;
    // A machine without sound is no fault to report at every launch: --verbose tells.
    if (!warned) log("SDLMixerAudioBackend: no audio device (%s); sound is off", error.c_str());
    warned = true;
    return std::make_unique<NullAudioBackend>();
}

std::unique_ptr<SDLMixerAudioBackend> SDLMixerAudioBackend::tryOpen(std::string& error) {
    if (!SdlLibrary::open(SdlLibrary::Part::Mixer, error)) return nullptr;
#ifndef __EMSCRIPTEN__
    // A browser has no ALSA, and no dlopen to look for it with (the page would abort).
    AlsaMessages::routeToLog();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Mix_Init returns the set of decoders that are ready, hence the mask. Missing MP3 support is
    // only a warning, since other formats can still play.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        logWarning("SDLMixerAudioBackend: this mixer cannot decode MP3 (%s)", Mix_GetError());
    // 1024 sample frames at 44100 Hz is about 23 ms per buffer: a smaller one reacts sooner but is
    // easier to starve.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The text is copied before the teardown calls, which may replace the mixer's last error.
        // From here on each successful step is undone by hand, as no object exists yet whose
        // destructor would do it.
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer marks a paused channel with the tick count, and a mark of 0 reads
    // as "not paused": a pause in SDL's first millisecond would not hold.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    return std::unique_ptr<SDLMixerAudioBackend>(new SDLMixerAudioBackend());
}

SDLMixerAudioBackend::SDLMixerAudioBackend() {
    channelCount_ = Mix_AllocateChannels(kInitialChannels);
    // One owner per channel, sized by what the mixer really allocated; 0 means nobody owns it.
    channelOwner_.assign(static_cast<std::size_t>(channelCount_), 0);
}

SDLMixerAudioBackend::~SDLMixerAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Clearing the maps frees the decoded data, so it comes after playback is halted and before
    // the mixer that data belongs to is closed.
    chunks_.clear();
    music_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A failed load is not cached, so the next request tries the file again and warns again. The
// returned pointer holds until the map entry is erased.
SDLMixerAudioBackend::Music* SDLMixerAudioBackend::loadMusic(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second.get();
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        logWarning("SDLMixerAudioBackend: cannot decode music %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    auto entry = std::make_unique<Music>();
    entry->music = music;
    return (music_[path] = std::move(entry)).get();
}

SDLMixerAudioBackend::Chunk* SDLMixerAudioBackend::loadChunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second.get();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        logWarning("SDLMixerAudioBackend: cannot decode sound %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    auto entry = std::make_unique<Chunk>();
    entry->chunk = chunk;
    return (chunks_[path] = std::move(entry)).get();
}

// A preloaded track lasts only until a different one is played, which drops it from the map.
void SDLMixerAudioBackend::preloadBackgroundMusic(const std::string& path) { loadMusic(path); }

void SDLMixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    // Loaded before the halt: if the file cannot be decoded, the current track goes on playing.
    Music* music = loadMusic(path);
    if (!music) return;
    Mix_HaltMusic();
    // Only one track is ever wanted; drop the others so they do not pile up.
    for (auto it = music_.begin(); it != music_.end();) it = it->first == path ? std::next(it) : music_.erase(it);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    if (Mix_PlayMusic(music->music, loop ? -1 : 1) != 0) {
        log("SDLMixerAudioBackend: cannot play music %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    musicPath_ = path;
}

void SDLMixerAudioBackend::stopBackgroundMusic() { Mix_HaltMusic(); }
void SDLMixerAudioBackend::pauseBackgroundMusic() { Mix_PauseMusic(); }
void SDLMixerAudioBackend::resumeBackgroundMusic() { Mix_ResumeMusic(); }
// SDL_mixer counts a paused track as playing, so this rewinds a paused one too; the queries below
// test the pause separately for the same reason.
void SDLMixerAudioBackend::rewindBackgroundMusic() {
    if (Mix_PlayingMusic()) Mix_RewindMusic();
}

bool SDLMixerAudioBackend::isBackgroundMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
bool SDLMixerAudioBackend::isMusicPaused() const { return Mix_PlayingMusic() && Mix_PausedMusic(); }

void SDLMixerAudioBackend::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

void SDLMixerAudioBackend::preloadEffect(const std::string& path) { loadChunk(path); }

void SDLMixerAudioBackend::unloadEffect(const std::string& path) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    // The mixer reads the chunk while it plays; silence it before freeing.
    for (int channel = 0; channel < channelCount_; ++channel)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == it->second->chunk) {
            // Clearing the owner makes the effect's id stale at once, so later calls with it do
            // nothing.
            Mix_HaltChannel(channel);
            channelOwner_[static_cast<std::size_t>(channel)] = 0;
        }
    chunks_.erase(it);
}

// Returns 0 when nothing was started. Channels grow on demand from 16 to 32 to 64; with all 64
// busy the new effect is dropped and those already playing are left alone.
unsigned SDLMixerAudioBackend::playEffect(const std::string& path, bool loop) {
    Chunk* chunk = loadChunk(path);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk->chunk, loop ? -1 : 0);
    if (channel < 0 && channelCount_ < kMaxChannels) {
        // Every channel busy: give each new effect a channel of its own.
        channelCount_ = Mix_AllocateChannels(std::min(channelCount_ * 2, kMaxChannels));
        // Grown along with the channel count, since the owner is written by channel index below.
        channelOwner_.resize(static_cast<std::size_t>(channelCount_), 0);
        channel = Mix_PlayChannel(-1, chunk->chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        log("SDLMixerAudioBackend: no free channel for %s", path.c_str());
        return 0;
    }
    // Needed on each start: channels added by growth begin at the mixer's own default volume.
    Mix_Volume(channel, mixerVolume(effectsVolume_));
    unsigned id = nextEffectId_++;
    // Skips 0 when the counter wraps, because 0 stands for a failed start and for a free channel.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    channelOwner_[static_cast<std::size_t>(channel)] = id;
    return id;
}

// An effect that ends by itself leaves its id in channelOwner_, so the mixer is asked whether the
// channel is still active. A paused channel counts as active, which is what lets resumeEffect find
// it.
int SDLMixerAudioBackend::channelOf(unsigned id) const {
    if (id == 0) return -1;
    for (int channel = 0; channel < channelCount_; ++channel)
        if (channelOwner_[static_cast<std::size_t>(channel)] == id) return Mix_Playing(channel) ? channel : -1;
    return -1;
}

void SDLMixerAudioBackend::stopEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelOwner_[static_cast<std::size_t>(channel)] = 0;
}

void SDLMixerAudioBackend::pauseEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void SDLMixerAudioBackend::resumeEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

// Channel -1 addresses all channels at once. Ids keep their owners, so single effects can still be
// resumed or stopped.
void SDLMixerAudioBackend::pauseAllEffects() { Mix_Pause(-1); }
void SDLMixerAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void SDLMixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(channelOwner_.begin(), channelOwner_.end(), 0u);
}

void SDLMixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(-1, mixerVolume(effectsVolume_));
}

// Also true for a paused effect, unlike isBackgroundMusicPlaying, which excludes a paused track.
bool SDLMixerAudioBackend::isEffectPlaying(unsigned id) const { return channelOf(id) >= 0; }

bool SDLMixerAudioBackend::isEffectPaused(unsigned id) const {
    int channel = channelOf(id);
    return channel >= 0 && Mix_Paused(channel);
}

} // namespace engine
