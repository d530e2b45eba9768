#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

// The page's online leaderboard: the game's five leaderboard calls go to the
// service with the browser's fetch (Emscripten's Fetch API, asynchronous, no
// threads), one request at a time in the order they were made, and every answer
// reaches the game on its own thread, in a later frame, through the main-thread
// queue, to the same callbacks the desktop's HttpLeaderboard answers through.
// Score submissions wait in the outbox (in the page's data folder, kept in
// IndexedDB) until the service takes them; a browser timer tries again.
class FetchLeaderboard {
public:
    // Waits between tries of a waiting submission, as on the desktop.
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLastRetry{15000};
    static constexpr unsigned long kTimeoutMs = 10000;

    // `service` is the base address; files go in `dataDir` (ending in '/').
    FetchLeaderboard(std::string service, std::string dataDir);
    // Answers still on their way are dropped; waiting scores stay in the outbox.
    ~FetchLeaderboard();
    FetchLeaderboard(const FetchLeaderboard&) = delete;
    FetchLeaderboard& operator=(const FetchLeaderboard&) = delete;

    void createUser(const std::string& deviceId, const std::string& username, int score);
    void deleteUser(const std::string& username);
    void loadUserRank(const std::string& username);
    void submitScore(const std::string& username, int gained, int total, bool first);
    void loadLeaderboard();

    std::size_t waitingSubmissions() const;
    const std::string& service() const { return service_; }

private:
    struct State;

    std::string service_;
    std::shared_ptr<State> state_;
};
