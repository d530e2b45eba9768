/*
 * Shows the settings overlay with its switches for music, push messages and the ghost truck. The
 * stored settings are the truth: onNodeLoaded draws the boxes from them, and each click goes
 * through toggle, which flips the stored value, saves it and redraws the box. Music and push then
 * act on the new value at once, while the ghost switch is only stored. The overlay comes in by
 * runEnter, and it removes itself when "SettingsExit" completes.
 */
#include "screens/SettingsLayer.h"

#include "screens/CreditsLayer.h"
#include "shell/OverlayLayerLoader.h"
#include "screens/SettingsLayerLoader.h"
#include "shell/StoredSettings.h"
#include "bridges/UrbanAirshipX.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"

namespace {

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

// The check images are loose files; the boxes switch between them as frames.
void cacheImageAsFrame(const char* file) {
    // The sprite serves only to load the image and supply its texture and rectangle; it is never
    // put on the stage.
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite || !sprite->getTexture()) {
        engine::log("SettingsLayer: no image %s for the check boxes", file);
        return;
    }
    engine::SpriteFrame* frame = engine::SpriteFrame::create(sprite->getTexture(), sprite->getTextureRect());
    // The file name doubles as the frame's name, which is how showCheck finds it again.
    engine::SpriteFrameCache::shared().addSpriteFrame(frame, file);
}

} // namespace

SettingsLayer* SettingsLayer::createLayer(engine::Ref* owner) {
    return createFromFile<SettingsLayer>(
        kFile, owner, {{"SettingsLayer", SettingsLayerLoader::loader()}, {"OverlayLayer", OverlayLayerLoader::loader()}});
}

SettingsLayer::~SettingsLayer() {
    engine::setRetained(musicBtn, static_cast<engine::MenuItemImage*>(nullptr));
    engine::setRetained(pushBtn, static_cast<engine::MenuItemImage*>(nullptr));
    engine::setRetained(ghostBtn, static_cast<engine::MenuItemImage*>(nullptr));
}

engine::MenuHandler SettingsLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedMusic", clickedMusic);
    RIDGEHAUL_BIND_SELECTOR("clickedGhost", clickedGhost);
    RIDGEHAUL_BIND_SELECTOR("clickedPush", clickedPush);
    RIDGEHAUL_BIND_SELECTOR("clickedClose", clickedClose);
    RIDGEHAUL_BIND_SELECTOR("clickedCredits", clickedCredits);
    return {};
}

bool SettingsLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("musicBtn", engine::MenuItemImage, musicBtn);
    RIDGEHAUL_BIND_MEMBER("ghostBtn", engine::MenuItemImage, ghostBtn);
    RIDGEHAUL_BIND_MEMBER("pushBtn", engine::MenuItemImage, pushBtn);
    return false;
}

void SettingsLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // Both frames must be in the cache before the boxes are drawn, or showCheck finds none and
    // leaves the designer file's picture standing.
    cacheImageAsFrame(kCheckOn);
    cacheImageAsFrame(kCheckOff);
    // The fallback applies while the player has never touched the switch.
    showCheck(musicBtn, store().getBoolForKey(StoredSettings::kBackgroundMusic, StoredSettings::kBackgroundMusicFallback));
    showCheck(pushBtn,
              store().getBoolForKey(StoredSettings::kPushNotifications, StoredSettings::kPushNotificationsFallback));
    showCheck(ghostBtn, store().getBoolForKey(StoredSettings::kGhostTruck, StoredSettings::kGhostTruckFallback));
}

void SettingsLayer::showCheck(engine::MenuItemImage* box, bool on) {
    if (!box) return;
    // A missing image leaves the box as it was; the setting itself still works.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::shared().getSpriteFrameByName(on ? kCheckOn : kCheckOff))
        box->setNormalSpriteFrame(frame);
}

// Flips a stored switch and returns its new state. A key never stored counts as its fallback, so
// with a fallback of true the first click stores false. Pass the same fallback that onNodeLoaded
// uses, or the first click would not match the box on show.
bool SettingsLayer::toggle(const char* key, bool fallback, engine::MenuItemImage* box) {
    bool on = !store().getBoolForKey(key, fallback);
    store().setBoolForKey(key, on);
    // Written out at once, so the choice is not lost if the game is closed from here.
    store().flush();
    showCheck(box, on);
    return on;
}

void SettingsLayer::clickedMusic(engine::Ref*) {
    auto& audio = engine::AudioEngine::shared();
    bool on = toggle(StoredSettings::kBackgroundMusic, StoredSettings::kBackgroundMusicFallback, musicBtn);
    if (!on) {
        // Paused, not stopped, so the track keeps its place.
        if (audio.isBackgroundMusicPlaying()) audio.pauseBackgroundMusic();
    } else if (audio.isBackgroundMusicPlaying()) {
        audio.resumeBackgroundMusic();
    } else {
        // No music is reported as playing, for instance when the game started with the switch off,
        // so the track is started here, looping, and given its volume.
        audio.playBackgroundMusic(kMusic, true);
        audio.setBackgroundMusicVolume(kMusicVolume);
    }
}

void SettingsLayer::clickedGhost(engine::Ref*) {
    // The next run reads the switch when it builds the level.
    toggle(StoredSettings::kGhostTruck, StoredSettings::kGhostTruckFallback, ghostBtn);
}

void SettingsLayer::clickedPush(engine::Ref*) {
    bool on = toggle(StoredSettings::kPushNotifications, StoredSettings::kPushNotificationsFallback, pushBtn);
    // Passes on the value just stored, which keeps the push service in step with the box.
    UrbanAirshipX::enablePush(on);
}

void SettingsLayer::clickedClose(engine::Ref*) {
    if (animationManager) animationManager->run("SettingsExit");
}

void SettingsLayer::clickedCredits(engine::Ref*) {
    // The credits go to this overlay's parent, not to the overlay, because the overlay is about to
    // remove itself and would take them along. They get the same z-order. If they cannot be built,
    // the settings close all the same.
    if (engine::Node* parent = getParent())
        if (CreditsLayer* credits = CreditsLayer::createLayer(nullptr)) parent->addChild(credits, getLocalZOrder());
    if (animationManager) animationManager->run("SettingsExit");
}

void SettingsLayer::runEnter() {
    // Has to be called by whoever opens the overlay: the buttons take touches only after
    // "SettingsEnter" has completed.
    if (animationManager) animationManager->run("SettingsEnter");
}

void SettingsLayer::timelineCompleted(const std::string& name) {
    if (name == "SettingsExit") {
        // Kept alive to the end of the frame: the timeline that called us belongs to this overlay.
        retain();
        removeFromParent();
        // Gives back the retain above once the frame is over.
        autorelease();
    } else if (name == "SettingsEnter") {
        // Touches are added only now, so the buttons cannot be pressed while the overlay is still
        // moving in.
        addTouches(getChildren());
    }
}
