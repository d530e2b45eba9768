/*
 * Passes player and score requests to the host through whichever channel is installed at the time
 * of the call, and keeps the player's id in the settings. The requests return nothing: their
 * results arrive later through HostCallbacks. Only getUserId answers directly, from the store or,
 * the first time, from the clock.
 */
#include "bridges/Scoreoid.h"

#include <ctime>

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"
#include "shell/StoredSettings.h"
#include "engine/io/SettingsStore.h"

namespace {
std::int64_t wallClockSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
} // namespace

Scoreoid::Scoreoid() : clock_(wallClockSeconds) {}

Scoreoid* Scoreoid::sharedInstance() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static Scoreoid& instance = *new Scoreoid();
    return &instance;
}

// An empty function brings the wall clock back, so clock_ can be called at any time.
void Scoreoid::setClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(wallClockSeconds); }

void Scoreoid::createUser(const std::string& userId, const std::string& username, int score) {
    HostChannel::current().ask(HostMethods::kCreateUser,
                               {HostArg::text(userId), HostArg::text(username), HostArg::integer(score)});
}

// A missing id travels as a null text, which the host can tell from an empty one.
void Scoreoid::deleteUser(const std::optional<std::string>& userId, const std::string& username) {
    HostChannel::current().ask(HostMethods::kDeleteUser, {HostArg::optionalText(userId), HostArg::text(username)});
}

void Scoreoid::loadUserRank(const std::string& username) {
    HostChannel::current().ask(HostMethods::kLoadUserRank, {HostArg::text(username)});
}

void Scoreoid::submitScore(const std::string& userId, const std::string& username, int gained, int total,
                           bool first) {
    // Both gained and total are integers, so a check of argument types would not notice them
    // swapped; keep this order.
    HostChannel::current().ask(HostMethods::kSubmitScore,
                               {HostArg::text(userId), HostArg::text(username), HostArg::integer(gained),
                                HostArg::integer(total), HostArg::boolean(first)});
}

void Scoreoid::loadLeaderboard() { HostChannel::current().ask(HostMethods::kLoadLeaderboard, {}); }

std::string Scoreoid::getUserId() {
    auto& store = engine::SettingsStore::shared();
    std::string id = store.getStringForKey(StoredSettings::kScoreoidId, "");
    if (!id.empty()) return id;
    // A clock reading of 1700000000 becomes the id "1700000000"; once stored, later calls return
    // it without asking the clock.
    id = std::to_string(clock_());
    store.setStringForKey(StoredSettings::kScoreoidId, id);
    store.flush();
    return id;
}
