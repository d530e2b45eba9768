#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridges/LeaderboardInfo.h"
#include "bridges/online/HttpExchange.h"
#include "bridges/online/LeaderboardAccount.h"
#include "bridges/online/LeaderboardOutbox.h"

// The game's side of the online leaderboard service, without the HTTP: makes the
// requests of the five leaderboard calls (signed where the service wants it),
// reads the answers, keeps the account and the outbox of waiting submissions.
// Whoever sends the requests (libcurl on the desktop's worker thread, fetch in a
// browser) calls it from one thread only.
class OnlineLeaderboard {
public:
    // What an answer means for the screen that asked.
    struct SignUp {
        bool ok = false;
        std::string userId, name;
        int score = 0;
        std::string message;  // shown to the player when !ok
    };
    struct Outcome {
        bool ok = false;
        std::string message;
    };
    struct Rank {
        bool ok = false;
        int rank = 0, score = 0;
        std::string message;
    };
    struct Board {
        bool ok = false;
        std::vector<LeaderboardInfo> rows;
        std::string message;
    };
    // What became of a waiting submission.
    enum class Delivery { Counted, Waiting, Refused };

    static constexpr int kTopRows = LeaderboardInfo::kRowsPerBlock;
    // Answers larger than this are not read (a list of 100 rows is far smaller).
    static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

    // `service` is the base address (http or https); files go in `dataDir` (ending in '/').
    OnlineLeaderboard(std::string service, std::string dataDir);

    // An http:// or https:// address with a host and no blanks or control characters.
    static bool isServiceAddress(const std::string& address);
    // `text` with every byte but A-Z a-z 0-9 - . _ ~ as %XX, for a path segment.
    static std::string percentEncoded(const std::string& text);

    const std::string& service() const { return service_; }

    HttpRequest createUser(const std::string& deviceId, const std::string& name, int score) const;
    // Keeps the account the service answered.
    SignUp readCreateUser(const HttpAnswer& answer);

    // nullopt (with `message`) when there is no account to sign with.
    std::optional<HttpRequest> deleteUser(const std::string& name, std::string& message);
    // Forgets the account once the service has let it go (or never knew it).
    Outcome readDeleteUser(const HttpAnswer& answer);

    std::optional<HttpRequest> userRank(const std::string& name, std::string& message);
    Rank readUserRank(const HttpAnswer& answer) const;

    HttpRequest leaderboard(int limit = kTopRows) const;
    Board readLeaderboard(const HttpAnswer& answer) const;

    // Puts a submission in the outbox, under a new submission id.
    bool queueSubmission(const std::string& name, int gained, int total, bool first);
    // The signed request of the oldest waiting submission; nullopt when none is
    // left. Submissions no account can sign any more are dropped (and logged).
    std::optional<HttpRequest> nextSubmission();
    // The answer to the request nextSubmission() gave last: counted or refused
    // for good leaves the outbox; no answer, 429 or a server failure waits.
    Delivery readSubmission(const HttpAnswer& answer);
    const LeaderboardOutbox& outbox() const { return outbox_; }

    // True for an answer that says nothing about the request: none at all, 429, 5xx.
    static bool isPassing(const HttpAnswer& answer);

    // The clock signatures use (seconds since the epoch); tests set their own.
    void setClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

private:
    std::optional<LeaderboardAccount::Entry> accountFor(const std::string& name);
    HttpRequest signedRequest(const LeaderboardAccount::Entry& account, std::string method, std::string target,
                              std::string body) const;
    static std::string errorText(const HttpAnswer& answer);

    std::string service_;
    LeaderboardAccount account_;
    LeaderboardOutbox outbox_;
    std::optional<LeaderboardAccount::Entry> cached_;
    bool cacheLoaded_ = false;
    std::string inFlight_;  // submission id of the last nextSubmission()
    std::function<std::int64_t()> clock_;
};
