/*
 * Turns the callbacks of several bridges into lines of one list, so a test can compare both the
 * content and the order of the answers. A line is the callback's name, then its arguments, if it
 * reports them. Two callbacks also read shared state at the moment they run, which shows whether
 * that state was set before the screen was told.
 */
#pragma once
#include <string>
#include <vector>

#include "bridges/FacebookInfoListener.h"
#include "bridges/FacebookX.h"
#include "bridges/MonsterShareScreen.h"
#include "bridges/NewsletterListener.h"
#include "bridges/ScoreoidListener.h"
#include "engine/io/SettingsStore.h"

// Stands in for every screen that listens to host answers and writes each
// answer down as one line of text.
class RecordingScreens : public ScoreoidListener,
                         public NewsletterListener,
                         public FacebookInfoListener,
                         public MonsterShareScreen {
public:
    std::vector<std::string> events;
    LeaderboardRows lastRows;

    // Registers with every singleton (or clears the registrations).
    void registerAll(bool on);

    // A first name Sam, user sam1 and score 250 give "userCreateSuccess Sam|sam1|250".
    void userCreateSuccess(const std::string& first, const std::string& username, int score) override {
        events.push_back("userCreateSuccess " + first + "|" + username + "|" + std::to_string(score));
    }
    void userCreateError(const std::string& message) override { events.push_back("userCreateError " + message); }
    void userDeleteSuccess() override { events.push_back("userDeleteSuccess"); }
    void userDeleteError(const std::string& message) override { events.push_back("userDeleteError " + message); }
    void userRankLoaded(int rank, int score) override {
        events.push_back("userRankLoaded " + std::to_string(rank) + "|" + std::to_string(score));
    }
    void leaderboardLoaded(const LeaderboardRows& rows) override {
        events.push_back("leaderboardLoaded");
        // Holds the latest rows only; the event line doesn't carry them.
        lastRows = rows;
    }
    void emailSuccess(const std::string& message) override { events.push_back("emailSuccess " + message); }
    void emailError(const std::string& message) override { events.push_back("emailError " + message); }
    void userInfoLoaded() override {
        events.push_back("userInfoLoaded " + FacebookX::sharedInstance()->getUid() + "|" +
                         FacebookX::sharedInstance()->getUsername());
    }
    void closeShareOffer() override {
        // The fallback is false, so a key not yet written counts as "before unlock".
        bool unlocked = engine::SettingsStore::shared().getBoolForKey("truck7_unlocked", false);
        events.push_back(unlocked ? "closeShareOffer after unlock" : "closeShareOffer before unlock");
    }
    void showShareMessage(const std::string& message) override { events.push_back("showShareMessage " + message); }
};
