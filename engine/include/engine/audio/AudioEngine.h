#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The game's one way to make sound. Names are asset names, resolved through the
// file search paths before they reach the backend; a missing file is logged once
// per call and plays nothing.
class AudioEngine {
public:
    static AudioEngine& shared();

    // Takes ownership; null puts the recording null backend back.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    void preloadBackgroundMusic(const std::string& name);
    void playBackgroundMusic(const std::string& name, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    void preloadEffect(const std::string& name);
    void unloadEffect(const std::string& name);
    // 0 when the sound could not be played.
    unsigned playEffect(const std::string& name, bool loop = false);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;

private:
    AudioEngine();
    std::string resolve(const std::string& name) const;

    std::unique_ptr<AudioBackend> backend_;
};

} // namespace engine
