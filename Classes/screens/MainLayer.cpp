/*
 * Binds the buttons of the first page to handlers and carries out what each one does. Play and the
 * leaderboard button only start the "Exit" timeline; timelineCompleted makes the change of scene
 * once it has ended, with nextScreen carrying the choice from the press to that moment. The other
 * buttons leave the page in place and work through overlays, questions or host services. Entering
 * the stage first settles which buttons are shown, then the music.
 */
#include "screens/MainLayer.h"

#include "bridges/CQVideoPlayer.h"
#include "screens/ConfirmLayer.h"
#include "screens/HelpLayer.h"
#include "screens/MainLayerLoader.h"
#include "screens/MapLayer.h"
#include "bridges/PlayhavenX.h"
#include "app/ScreenHandOver.h"
#include "shell/StoredSettings.h"
#include "shell/TextCompare.h"
#include "bridges/HostChannel.h"
#include "bridges/UrlX.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/ui/MenuItem.h"

#ifndef RIDGEHAUL_SOCIAL_PAGE_URL
// Used only when the build has not defined the address itself.
#define RIDGEHAUL_SOCIAL_PAGE_URL "https://www.facebook.com/ridgehaul"
#endif

const char* MainLayer::socialPageUrl() { return RIDGEHAUL_SOCIAL_PAGE_URL; }

MainLayer* MainLayer::createLayer(engine::Ref* owner) {
    return createFromFile<MainLayer>(kFile, owner, {{"MainLayer", MainLayerLoader::loader()}});
}

MainLayer::MainLayer() {
    // The progress database is made ready before any screen reads it.
    ScreenHandOver::prepareProgressStore();
}

MainLayer::~MainLayer() { engine::log("deleting main layer"); }

// The strings are shared: firstFocus and showServedButtons name buttons by them too, so a changed
// handler name must be changed there as well.
engine::MenuHandler MainLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedPlay", onClickedPlay);
    RIDGEHAUL_BIND_SELECTOR("clickedLeaderboards", onClickedLeaderboards);
    RIDGEHAUL_BIND_SELECTOR("clickedSettings", onClickedSettings);
    RIDGEHAUL_BIND_SELECTOR("clickedHelp", onClickedHelp);
    RIDGEHAUL_BIND_SELECTOR("clickedMoreGames", onClickedMoreGames);
    RIDGEHAUL_BIND_SELECTOR("clickedFb", onClickedFb);
    RIDGEHAUL_BIND_SELECTOR("clickedPlayVideo", onClickedPlayVideo);
    return {};
}

void MainLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::Analytics::shared().logEvent("Page_Main");
    engine::Analytics::shared().logPageView();
}

// No node is kept as a member, which is why showServedButtons has to search the tree for its
// buttons.
bool MainLayer::bindMember(engine::Ref*, const std::string&, engine::Node*) { return false; }

namespace {
// The menu item of this file bound to `handler`, or null.
engine::MenuItem* itemFor(engine::Node* node, const std::string& handler) {
    // Depth first: the node itself is tested before its children, and the first match ends the
    // search.
    if (auto* item = dynamic_cast<engine::MenuItem*>(node); item && item->getHandlerName() == handler) return item;
    for (engine::Node* child : node->getChildren())
        if (engine::MenuItem* found = itemFor(child, handler)) return found;
    return nullptr;
}
} // namespace

void MainLayer::showServedButtons() {
    // A button the host cannot serve would do nothing and say nothing: it is not shown.
    const struct {
        const char* handler;
        HostService service;
    } buttons[] = {{"clickedPlayVideo", HostService::Video},
                   {"clickedMoreGames", HostService::MoreGames},
                   {"clickedFb", HostService::WebBrowser}};
    // A handler without a button in the layout is passed over. Both flags are set either way, so a
    // button hidden on one entry comes back on a later one if the host then offers its service.
    for (const auto& button : buttons)
        if (engine::MenuItem* item = itemFor(this, button.handler)) {
            const bool served = HostChannel::current().offers(button.service);
            item->setVisible(served);
            item->setEnabled(served);
        }
}

void MainLayer::onEnter() {
    showServedButtons();
    auto& audio = engine::AudioEngine::shared();
    bool music = engine::SettingsStore::shared().getBoolForKey(StoredSettings::kBackgroundMusic,
                                                                StoredSettings::kBackgroundMusicFallback);
    // Coming back from another screen the music is already playing; it is not restarted.
    if (music && !audio.isBackgroundMusicPlaying()) {
        audio.playBackgroundMusic(kMusic, true);
        // Set only when the music is started here; music already playing keeps its volume.
        audio.setBackgroundMusicVolume(0.5f);
    }
    ScreenLayer::onEnter();
}

// The end is requested only from the callback, which captures nothing and so does not depend on
// this page still being alive.
void MainLayer::wayBack() {
    ConfirmLayer::ask(this, "Leave Ridgehaul?", "Leave", "Stay", [] { engine::Director::shared().requestEnd(); });
}

// Leaves nextScreen alone: it is empty on a new page, and timelineCompleted takes any name but
// "Leaderboard" as the map.
void MainLayer::onClickedPlay(engine::Ref*) {
    if (animationManager) animationManager->run("Exit");
}

void MainLayer::onClickedLeaderboards(engine::Ref*) {
    // Set before the timeline starts, so the choice is in place whenever "Exit" ends.
    nextScreen = "Leaderboard";
    if (animationManager) animationManager->run("Exit");
}

void MainLayer::onClickedSettings(engine::Ref*) { ScreenHandOver::showSettings(this); }

void MainLayer::onClickedHelp(engine::Ref*) {
    if (HelpLayer* help = HelpLayer::createLayer(nullptr)) addChild(help, 100);
}

void MainLayer::onClickedMoreGames(engine::Ref*) { PlayhavenX::showPlacement(PlayhavenX::kMoreGamesPlacement); }

void MainLayer::onClickedFb(engine::Ref*) {
    // The page opens outside the game: the player says so first.
    ConfirmLayer::ask(this, "Open the Ridgehaul page in your web browser?", "Open", "Stay",
                      [] { UrlX::openUrl(socialPageUrl()); });
}

void MainLayer::onClickedPlayVideo(engine::Ref*) {
    // Without a player the press does nothing.
    if (CQVideoPlayer* player = CQVideoPlayer::sharedVideoPlayer())
        player->playVideo(CQVideoPlayer::kMenuVideoPath, CQVideoPlayer::kMenuVideoExtension);
}

void MainLayer::timelineCompleted(const std::string& name) {
    if (!TextCompare::equalsIgnoringCase(name, "Exit")) return;
    engine::Layer* next = nullptr;
    // "Main" is the origin the leaderboard goes back to. After a press on the leaderboard button
    // nextScreen is "Leaderboard" and this branch is taken; after Play alone it is "" and the map
    // is built.
    if (TextCompare::equalsIgnoringCase(nextScreen, "Leaderboard")) next = ScreenHandOver::leaderboard("Main");
    else next = MapLayer::createLayer(nullptr);
    // If the screen could not be built, the present scene stays.
    if (next) ScreenHandOver::replaceScene(next);
}
