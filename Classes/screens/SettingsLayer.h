/*
 * Declares an overlay whose check boxes stand for stored switches, with one click handler for each
 * box. The way back and the close button share clickedClose, so closing has a single path
 * whichever one the player uses.
 */
#pragma once
#include <string>

#include "shell/ScreenLayer.h"

namespace engine {
class MenuItemImage;
}

// The settings overlay over the main menu: check boxes for the background
// music, the record ghost truck and push notifications, and the way to the credits.
class SettingsLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return "clickedClose"; }
    bool hasWayBack() const override { return true; }
    // Passes no sender, so clickedClose must not count on having one.
    void wayBack() override { clickedClose(nullptr); }
    static constexpr const char* kFile = "SettingsLayer.ccbi";
    static constexpr const char* kCheckOn = "check_on.png";
    static constexpr const char* kCheckOff = "check_off.png";
    static constexpr const char* kMusic = "Bootlegging_96.mp3";
    static constexpr float kMusicVolume = 0.5f;

    static SettingsLayer* createLayer(engine::Ref* owner = nullptr);
    ~SettingsLayer() override;

    // The sender defaults to null in all the click handlers, which lets code call them without a
    // button.
    void clickedMusic(engine::Ref* sender = nullptr);
    void clickedGhost(engine::Ref* sender = nullptr);
    void clickedPush(engine::Ref* sender = nullptr);
    void clickedClose(engine::Ref* sender = nullptr);
    void clickedCredits(engine::Ref* sender = nullptr);
    void runEnter();
    // Does nothing, so a caller cannot use it to close the overlay; clickedClose is the handler
    // for that.
    void runExit() {}

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;

    // Null until bindMember has supplied the box, and the same holds for the other two getters.
    engine::MenuItemImage* getMusicButton() const { return musicBtn; }
    engine::MenuItemImage* getGhostButton() const { return ghostBtn; }
    engine::MenuItemImage* getPushButton() const { return pushBtn; }

protected:
    friend class ScreenLayerLoader<SettingsLayer>;
    // Protected so that instances come through the loader, which is a friend; other code uses
    // createLayer.
    SettingsLayer() = default;
    // Flips a stored switch and its box; returns the new value.
    bool toggle(const char* key, bool fallback, engine::MenuItemImage* box);
    static void showCheck(engine::MenuItemImage* box, bool on);

    engine::MenuItemImage* musicBtn = nullptr;
    engine::MenuItemImage* pushBtn = nullptr;
    engine::MenuItemImage* ghostBtn = nullptr;
};
