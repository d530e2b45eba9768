#pragma once
#include <string>

#include "shell/ScreenLayer.h"

// The first screen: starts the music, leads to the map and the leaderboard, and
// opens the settings and help overlays.
class MainLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return getReturnFocus().empty() ? "clickedPlay" : getReturnFocus(); }
    // The way back from the first screen is out of the game: asked first.
    bool hasWayBack() const override { return true; }
    void wayBack() override;
    // Hides the buttons of services the host does not really have (video, more games).
    void showServedButtons();
    static constexpr const char* kFile = "MainScene.ccbi";
    static constexpr const char* kMusic = "Bootlegging_96.mp3";

    static MainLayer* createLayer(engine::Ref* owner = nullptr);
    ~MainLayer() override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;

    void onClickedPlay(engine::Ref* sender);
    void onClickedLeaderboards(engine::Ref* sender);
    void onClickedSettings(engine::Ref* sender);
    void onClickedHelp(engine::Ref* sender);
    void onClickedMoreGames(engine::Ref* sender);
    void onClickedFb(engine::Ref* sender);
    void onClickedPlayVideo(engine::Ref* sender);

    const std::string& getNextScreen() const { return nextScreen; }
    // The maker's social page (a setting of the build).
    static const char* socialPageUrl();

protected:
    friend class ScreenLayerLoader<MainLayer>;
    MainLayer();
    std::string nextScreen;
};
