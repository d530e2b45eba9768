/*
 * The game's single entry point for music and sound effects. Calls that take a sound name first
 * turn it into a full path and reach the backend only if the file is found; the rest are handed
 * straight on. A backend is in place from construction, so the forwarding methods use it without a
 * null check.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

AudioEngine& AudioEngine::shared() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<NullAudioBackend>()) {}

// Passing null puts the silent backend back, which keeps backend_ from ever being null. The old
// backend is destroyed, and its volumes, music and effect ids are not carried over to the new one.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

// An empty result means the sound was not found. The warning is logged here, so callers just skip
// the backend call.
std::string AudioEngine::resolve(const std::string& name) const {
    std::string path = FileUtils::shared().fullPathForFilename(name);
    if (path.empty()) logWarning("AudioEngine: sound not found: %s", name.c_str());
    return path;
}

void AudioEngine::preloadBackgroundMusic(const std::string& name) {
    std::string path = resolve(name);
    if (!path.empty()) backend_->preloadBackgroundMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    std::string path = resolve(name);
    if (!path.empty()) backend_->playBackgroundMusic(path, loop);
}

// The music controls take no name, as they act on whatever track the backend holds.
void AudioEngine::stopBackgroundMusic() { backend_->stopBackgroundMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend_->pauseBackgroundMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeBackgroundMusic(); }
void AudioEngine::rewindBackgroundMusic() { backend_->rewindBackgroundMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isBackgroundMusicPlaying(); }
void AudioEngine::setBackgroundMusicVolume(float volume) { backend_->setBackgroundMusicVolume(volume); }
float AudioEngine::getBackgroundMusicVolume() const { return backend_->getBackgroundMusicVolume(); }

void AudioEngine::preloadEffect(const std::string& name) {
    std::string path = resolve(name);
    if (!path.empty()) backend_->preloadEffect(path);
}

// Resolved the same way as in preloadEffect, so the backend gets the same path for the same name
// as long as the lookup gives the same file.
void AudioEngine::unloadEffect(const std::string& name) {
    std::string path = resolve(name);
    if (!path.empty()) backend_->unloadEffect(path);
}

// Returns the backend's id for use with stopEffect, pauseEffect and resumeEffect, or 0 when the
// file is missing and nothing was played.
unsigned AudioEngine::playEffect(const std::string& name, bool loop) {
    std::string path = resolve(name);
    return path.empty() ? 0 : backend_->playEffect(path, loop);
}

void AudioEngine::stopEffect(unsigned id) { backend_->stopEffect(id); }
void AudioEngine::pauseEffect(unsigned id) { backend_->pauseEffect(id); }
void AudioEngine::resumeEffect(unsigned id) { backend_->resumeEffect(id); }
// The calls for all effects leave the music alone, as it has its own controls above.
void AudioEngine::pauseAllEffects() { backend_->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { backend_->resumeAllEffects(); }
void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::setEffectsVolume(float volume) { backend_->setEffectsVolume(volume); }
float AudioEngine::getEffectsVolume() const { return backend_->getEffectsVolume(); }

} // namespace engine
