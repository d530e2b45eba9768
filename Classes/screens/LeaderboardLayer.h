#pragma once
#include <array>
#include <string>

#include "bridges/FacebookInfoListener.h"
#include "bridges/HostText.h"
#include "bridges/ScoreoidListener.h"
#include "shell/ScreenLayer.h"
#include "engine/ui/EditBox.h"

namespace engine {
class LabelBMFont;
class LabelTTF;
}

// The leaderboard page: joining with the Facebook name (Login -> Username), the
// player's rank and score with the top ten (Scores), and leaving the board again.
// Answers of the leaderboard service come through Scoreoid, the Facebook name
// through FacebookX; both registrations end when the page leaves the stage.
class LeaderboardLayer : public ScreenLayer,
                         public FacebookInfoListener,
                         public engine::EditBoxDelegate,
                         public ScoreoidListener {
public:
    // The sign-in line on a host without a social network.
    static constexpr const char* kLocalLoginHint =
        "Choose the name other drivers see on this computer's leaderboard, and race them for the top ten.";
    std::string firstFocus() const override { return "clickedClose"; }
    // The focusable button over the name field (member and handler name).
    static constexpr const char* kNameField = "usernameField";
    static constexpr const char* kFile = "LeaderboardLayer.ccbi";
    static constexpr int kNameMaxLength = static_cast<int>(HostText::kNameLength);
    // How wide, in points of its table, a name may be before it is shrunk to
    // fit: it must end short of the score at the place's right edge.
    static constexpr float kNameRoom = 88;

    static LeaderboardLayer* createLayer(engine::Ref* owner = nullptr);
    ~LeaderboardLayer() override;

    // "Main" or "MapLayer": where Back leads.
    void setOrigin(const std::string& origin) { this->origin = origin; }
    const std::string& getOrigin() const { return origin; }

    void clickedLogin(engine::Ref* sender = nullptr);
    void clickedUsername(engine::Ref* sender = nullptr);
    void clickedUnlink(engine::Ref* sender = nullptr);
    // What Unlink does once the player has said yes.
    void leaveLeaderboard();
    void clickedClose(engine::Ref* sender = nullptr);

    void userInfoLoaded() override;

    void userCreateSuccess(const std::string& first, const std::string& username, int score) override;
    void userCreateError(const std::string& message) override;
    void userDeleteSuccess() override;
    void userDeleteError(const std::string& message) override;
    void userRankLoaded(int rank, int score) override;
    void leaderboardLoaded(const LeaderboardRows& rows) override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;
    void onExit() override;

    engine::EditBox* getNameBox() const { return nameBox; }
    engine::LabelTTF* getErrorLabel() const { return errorLabel; }
    engine::LabelBMFont* getRankLabel() const { return rankLabel; }
    engine::LabelBMFont* getScoreLabel() const { return scoreLabel; }
    engine::Layer* getScores1() const { return scores1; }
    engine::Layer* getScores2() const { return scores2; }

    // Where row i (0-9) of a leaderboard answer is shown: the table and the tags
    // of its name and score labels.
    struct Place {
        int table;  // 1 or 2
        int nameTag;
        int scoreTag;
    };
    static Place placeOfRow(int row);

protected:
    friend class ScreenLayerLoader<LeaderboardLayer>;
    LeaderboardLayer() { nameScale.fill(-1); }
    void forgetRegistrations();
    // Runs the timeline of a panel, unless the page is leaving.
    void showPanel(const std::string& timeline);

    std::string origin;
    bool leaving = false;  // Close was pressed: "Exit" runs to the end
    engine::Node* usernameNode = nullptr;
    engine::EditBox* nameBox = nullptr;
    engine::LabelTTF* errorLabel = nullptr;
    engine::Layer* scores1 = nullptr;
    engine::Layer* scores2 = nullptr;
    engine::LabelBMFont* rankLabel = nullptr;
    engine::LabelBMFont* scoreLabel = nullptr;
    // Each place's name label at its designed scale (-1 until first filled).
    std::array<float, LeaderboardInfo::kRowsPerBlock> nameScale;
};
