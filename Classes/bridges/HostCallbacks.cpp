/*
 * Routes the host's answers: coins go to the stored balance, Facebook answers to FacebookX, and
 * the rest to the listener registered with Scoreoid or Newsletter. The listener is looked up when
 * the answer arrives, not when the request was made, so an answer that finds none registered is
 * dropped. Texts pass through HostText on the way, while ranks and scores go on unchanged.
 */
#include "bridges/HostCallbacks.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "bridges/FacebookX.h"
#include "bridges/HostText.h"
#include "bridges/Newsletter.h"
#include "bridges/NewsletterListener.h"
#include "bridges/Scoreoid.h"
#include "bridges/ScoreoidListener.h"
#include "shell/StoredSettings.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"

void HostCallbacks::addCoins(int amount) {
    engine::log("adding coins %i", amount);
    // The host may send any amount; the balance stops at the integer limit and at zero.
    StoredSettings::addToBalance(StoredSettings::kCoins, amount);
    engine::SettingsStore::shared().flush();
}

void HostCallbacks::fbShareSuccess() { FacebookX::sharedInstance()->shareSuccess(); }

void HostCallbacks::fbShareError(const std::string& message) {
    FacebookX::sharedInstance()->shareError(HostText::message(message));
}

void HostCallbacks::fbUserInfoSuccess(const std::string& uid, const std::string& username) {
    FacebookX* facebook = FacebookX::sharedInstance();
    // The user info must be set first: userInfoSuccess takes no arguments, so it can only work
    // from what the singleton already holds.
    facebook->setUserInfo(HostText::message(uid), HostText::name(username));
    facebook->userInfoSuccess();
}

void HostCallbacks::scoreoidUserCreateSuccess(const std::string& first, const std::string& username, int score) {
    if (ScoreoidListener* listener = Scoreoid::sharedInstance()->getListener())
        listener->userCreateSuccess(HostText::message(first), HostText::name(username), score);
}

void HostCallbacks::scoreoidUserCreateError(const std::string& message) {
    if (ScoreoidListener* listener = Scoreoid::sharedInstance()->getListener())
        listener->userCreateError(HostText::message(message));
}

void HostCallbacks::scoreoidUserDeleteSuccess() {
    if (ScoreoidListener* listener = Scoreoid::sharedInstance()->getListener()) listener->userDeleteSuccess();
}

void HostCallbacks::scoreoidUserDeleteError(const std::string& message) {
    if (ScoreoidListener* listener = Scoreoid::sharedInstance()->getListener())
        listener->userDeleteError(HostText::message(message));
}

void HostCallbacks::scoreoidUserRankLoaded(int rank, int score) {
    if (ScoreoidListener* listener = Scoreoid::sharedInstance()->getListener()) listener->userRankLoaded(rank, score);
}

void HostCallbacks::scoreoidLeaderboardLoaded(const LeaderboardRows& rows) {
    ScoreoidListener* listener = Scoreoid::sharedInstance()->getListener();
    if (!listener) return;
    // The caller's rows are const, so the names are cut in a local copy. That copy ends with this
    // call, so the listener must not keep a reference to it.
    LeaderboardRows cut = rows;
    for (LeaderboardInfo& row : cut) row.username = HostText::name(row.username);
    listener->leaderboardLoaded(cut);
}

void HostCallbacks::scoreoidLeaderboardLoaded(const std::vector<LeaderboardInfo>& rows) {
    LeaderboardRows block;
    // The smaller size keeps the copy inside both containers. Three rows fill indexes 0 to 2 and
    // leave 3 to 9 with loaded at 0; of fourteen rows, the last four are dropped.
    std::size_t count = std::min(rows.size(), block.size());
    std::copy_n(rows.begin(), count, block.begin());
    // The argument is the fixed block, so this picks the other overload, which cuts the names.
    scoreoidLeaderboardLoaded(block);
}

void HostCallbacks::newsletterEmailSuccess(const std::string& message) {
    if (NewsletterListener* listener = Newsletter::sharedInstance()->getListener())
        listener->emailSuccess(HostText::message(message));
}

void HostCallbacks::newsletterEmailError(const std::string& message) {
    if (NewsletterListener* listener = Newsletter::sharedInstance()->getListener())
        listener->emailError(HostText::message(message));
}
