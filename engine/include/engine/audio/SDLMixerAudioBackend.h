#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Sound through SDL_mixer: one music stream (MP3 and whatever else the mixer
// decodes) and effects on mixer channels, one channel per playing effect. Decoded
// effects stay cached by path until unloaded, so preloading avoids a stall when a
// sound first plays. Everything is called from the main thread.
class SDLMixerAudioBackend : public AudioBackend {
public:
    // Opens the audio device. Without one it logs once per process and returns
    // the null backend instead, so the game runs silent rather than not at all.
    static std::unique_ptr<AudioBackend> open();
    // The same, but null instead of a fallback (for hosts and tests that must know).
    static std::unique_ptr<SDLMixerAudioBackend> tryOpen(std::string& error);
    ~SDLMixerAudioBackend() override;
    SDLMixerAudioBackend(const SDLMixerAudioBackend&) = delete;
    SDLMixerAudioBackend& operator=(const SDLMixerAudioBackend&) = delete;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

    // What the mixer is doing, for tests and diagnostics.
    bool isEffectPlaying(unsigned id) const;  // sounding or paused
    bool isEffectPaused(unsigned id) const;
    bool isMusicPaused() const;
    std::size_t cachedEffects() const { return chunks_.size(); }
    int channels() const { return channelCount_; }

private:
    struct Chunk;
    struct Music;
    SDLMixerAudioBackend();
    Chunk* loadChunk(const std::string& path);
    Music* loadMusic(const std::string& path);
    // The mixer channel playing effect `id`, or -1 once it finished or was reused.
    int channelOf(unsigned id) const;

    std::map<std::string, std::unique_ptr<Chunk>> chunks_;
    std::map<std::string, std::unique_ptr<Music>> music_;
    std::vector<unsigned> channelOwner_;  // effect id per channel, 0: free
    int channelCount_ = 0;
    unsigned nextEffectId_ = 1;
    std::string musicPath_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace engine
