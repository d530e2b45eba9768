#pragma once
#include <string>

#include "bridges/MonsterShareScreen.h"
#include "shell/ScreenLayer.h"

namespace engine {
class LabelTTF;
}

// The offer over the pre-play screen: share the game on Facebook and truck 7,
// the monster truck, is unlocked for good. The host's answer comes through
// FacebookX, which this overlay registers with while it is on the stage and
// destroys when it leaves.
class MonsterShareFBLayer : public ScreenLayer, public MonsterShareScreen {
public:
    std::string firstFocus() const override { return "clickedClose"; }
    static constexpr const char* kFile = "MonsterShareFBLayer.ccbi";

    static MonsterShareFBLayer* createLayer(engine::Ref* owner = nullptr);
    ~MonsterShareFBLayer() override;

    void clickedShareFB(engine::Ref* sender = nullptr);
    void clickedClose(engine::Ref* sender = nullptr);
    void showErrorMessage();
    void runEnter();
    void runExit() {}

    // FacebookX's view of the offer.
    void closeShareOffer() override { clickedClose(); }
    void showShareMessage(const std::string& message) override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;
    void onExit() override;

    engine::LabelTTF* getMessageLabel() const { return messageLabel; }
    // Between a share press that reached the host and the host's answer.
    bool isSharing() const { return sharing; }
    static constexpr const char* kSharingText = "Sharing\u2026";
    // Where the host has no social network (the desktop): nothing is posted anywhere.
    static constexpr const char* kUnlockingText = "Unlocking the monster truck\u2026";
    static constexpr const char* kLocalShareHint = "Press Share and the monster truck is yours to drive, free.";

protected:
    friend class ScreenLayerLoader<MonsterShareFBLayer>;
    MonsterShareFBLayer() = default;

    void stopSharing();

    engine::LabelTTF* messageLabel = nullptr;
    engine::Color3B errorColor;  // the file's colour of the message label
    bool sharing = false;
    int dots = 0;
};
