/*
 * Stands in for a sound player without making any sound. The methods here pass a short text of the
 * call to record, and the ones that change playback also update simple state: the music flags, the
 * volumes and a map of looping effects. The text is recorded even when the call has no effect on
 * that state.
 */
#include "engine/audio/NullAudioBackend.h"

namespace engine {

namespace {
// Keeps the recorded text free of folders: sfx/hit.wav gives hit.wav. Only forward slashes are
// split on.
std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void NullAudioBackend::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic " + baseName(path));
}

// A new track replaces the old one and also ends a pause, so a later resume has nothing to act on.
void NullAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic " + baseName(path) + (loop ? " loop" : ""));
    musicPath_ = path;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void NullAudioBackend::stopBackgroundMusic() {
    record("stopBackgroundMusic");
    musicPlaying_ = false;
    musicPaused_ = false;
}

void NullAudioBackend::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Only playing music can become paused, so the two flags are never both true, and pausing
    // after a stop changes nothing.
    if (musicPlaying_) {
        musicPlaying_ = false;
        musicPaused_ = true;
    }
}

void NullAudioBackend::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    // stopBackgroundMusic clears musicPaused_, so stopped music cannot be brought back by a
    // resume.
    if (musicPaused_) {
        musicPlaying_ = true;
        musicPaused_ = false;
    }
}

void NullAudioBackend::rewindBackgroundMusic() { record("rewindBackgroundMusic"); }

void NullAudioBackend::setBackgroundMusicVolume(float volume) {
    // to_string writes six decimals, so 0.5 is recorded as 0.500000.
    record("setBackgroundMusicVolume " + std::to_string(volume));
    musicVolume_ = volume;
}

void NullAudioBackend::preloadEffect(const std::string& path) {
    record("preloadEffect " + baseName(path));
}

void NullAudioBackend::unloadEffect(const std::string& path) {
    record("unloadEffect " + baseName(path));
}

unsigned NullAudioBackend::playEffect(const std::string& path, bool loop) {
    record("playEffect " + baseName(path) + (loop ? " loop" : ""));
    // One-shot effects use up an id too, so two calls never share one while the counter has not
    // wrapped.
    unsigned id = nextId_++;
    // One-shot effects end at once here; only loops stay "playing".
    if (loop) effects_[id] = Effect{path, loop, false};
    return id;
}

void NullAudioBackend::stopEffect(unsigned id) {
    record("stopEffect " + std::to_string(id));
    // Erasing an id that is not in the map does nothing, which covers one-shot effects and effects
    // already stopped.
    effects_.erase(id);
}

void NullAudioBackend::pauseEffect(unsigned id) {
    record("pauseEffect " + std::to_string(id));
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = true;
}

void NullAudioBackend::resumeEffect(unsigned id) {
    record("resumeEffect " + std::to_string(id));
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = false;
}

// Only loops are in the map, so these are the effects that get paused; one started later begins
// unpaused.
void NullAudioBackend::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& [id, effect] : effects_) effect.paused = true;
}

void NullAudioBackend::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& [id, effect] : effects_) effect.paused = false;
}

void NullAudioBackend::stopAllEffects() {
    record("stopAllEffects");
    // nextId_ is not reset, so an id kept from before cannot stop an effect started later.
    effects_.clear();
}

void NullAudioBackend::setEffectsVolume(float volume) {
    record("setEffectsVolume " + std::to_string(volume));
    effectsVolume_ = volume;
}

} // namespace engine
