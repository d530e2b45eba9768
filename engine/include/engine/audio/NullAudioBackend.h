/*
 * A silent AudioBackend that models music and effects as plain fields, so game code gets
 * consistent answers from the getters without a sound device. The calls made to it are kept as
 * text in calls_, next to the current state in effects_ and the music fields; tests can check
 * either the history or the result.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Plays nothing; keeps the state a real device would have and records every call
// as one line ("playEffect idle.mp3 loop"), so tests can read what was asked.
class NullAudioBackend : public AudioBackend {
public:
    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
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

    struct Effect {
        std::string path;
        bool loop = false;
        bool paused = false;
    };
    // This is the live log, not a copy: a call recorded later may reallocate the vector and
    // invalidate iterators and element references taken from it.
    const std::vector<std::string>& calls() const { return calls_; }
    // Empties the log alone; playing effects, music state, volumes and the next id stay, so a test
    // can drop its setup calls and go on from the same state.
    void clearCalls() { calls_.clear(); }
    // Keyed by effect id. There is no clock here, so an entry can leave only through a call on the
    // backend, not because its sound has run out.
    const std::map<unsigned, Effect>& playingEffects() const { return effects_; }
    const std::string& musicPath() const { return musicPath_; }
    bool isMusicPaused() const { return musicPaused_; }

private:
    void record(const std::string& call) { calls_.push_back(call); }

    std::vector<std::string> calls_;
    std::map<unsigned, Effect> effects_;
    unsigned nextId_ = 1;
    std::string musicPath_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace engine
