#pragma once
#include <httplib.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// A small leaderboard service on loopback for the client's tests. It speaks the
// service's API and checks every signature for real (its own HMAC, over the
// request target exactly as it arrived), so a request the client signs wrongly
// is refused here as by the real one. It can be made unavailable (503).
class FakeLeaderboardService {
public:
    struct User {
        std::string userId, name, secret, deviceId;
        int score = 0;
    };

    FakeLeaderboardService();
    ~FakeLeaderboardService();

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // A player already on the board, with a secret the test knows.
    void seed(const std::string& name, int score);
    void setUnavailable(bool on);

    // What the service holds and has seen (thread-safe copies).
    std::map<std::string, User> users() const;
    int countedSubmissions() const;     // ledger entries
    int submissionRequests() const;     // POST /v1/scores received, counted or not
    int refusedSignatures() const;
    std::string lastAuthorization() const;

private:
    // The user the request's Authorization header proves, or null (and a 401 set).
    User* verify(const httplib::Request& req, httplib::Response& res);
    static void fail(httplib::Response& res, int status, const std::string& message);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, User> users_;  // by lower-case name
    std::set<std::string> nonces_;
    std::map<std::string, int> ledger_;  // submission id -> total answered
    bool unavailable_ = false;
    int nextId_ = 1;
    int submissionRequests_ = 0;
    int refusedSignatures_ = 0;
    std::string lastAuthorization_;
};
