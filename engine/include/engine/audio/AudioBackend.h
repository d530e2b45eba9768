/*
 * The boundary between AudioEngine, which resolves names to paths, and the device that plays them.
 * Music is one stream, controlled without an id, while effects may overlap, so each start returns
 * an id for stopping, pausing or resuming that one sound.
 */
#pragma once
#include <string>

namespace engine {

// What a sound device must do. Paths are full file paths; effect ids start at 1.
class AudioBackend {
public:
    // AudioEngine owns its backend through a unique_ptr to this type, so deleting a derived
    // backend needs a virtual destructor.
    virtual ~AudioBackend() = default;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;

    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // With ids starting at 1, 0 is left to mean that nothing was played.
    virtual unsigned playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;
};

} // namespace engine
