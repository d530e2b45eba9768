#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The desktop's online leaderboard: the game's five leaderboard calls go to the
// service on a worker thread of their own (libcurl, one request at a time), and
// every answer comes back to the game's thread through the main-thread queue, to
// the same callbacks the phone host answers through. Score submissions wait in
// the outbox until the service takes them; the worker tries again while any wait.
class HttpLeaderboard {
public:
    // Waits between tries of a waiting submission: doubling from the first to the last,
    // or longer when the service's Retry-After asks (up to five minutes).
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLastRetry{15000};

    // `service` is the base address; files go in `dataDir` (ending in '/').
    HttpLeaderboard(std::string service, std::string dataDir);
    // Stops the worker (a request in flight is cut short); waiting scores stay in the outbox.
    ~HttpLeaderboard();
    HttpLeaderboard(const HttpLeaderboard&) = delete;
    HttpLeaderboard& operator=(const HttpLeaderboard&) = delete;

    void createUser(const std::string& deviceId, const std::string& username, int score);
    void deleteUser(const std::string& username);
    void loadUserRank(const std::string& username);
    void submitScore(const std::string& username, int gained, int total, bool first);
    void loadLeaderboard();

    // Tests: waits until every call made so far has been sent and answered (and the
    // outbox tried once since); false when `limit` passed first.
    bool waitUntilIdle(std::chrono::milliseconds limit);
    // How many submissions are waiting (as of the worker's last look).
    std::size_t waitingSubmissions() const { return waiting_.load(); }
    const std::string& service() const { return service_; }

private:
    struct Worker;

    void enqueue(std::function<void(Worker&)> job);
    void workerLoop();
    // Hands `answer` to the game's thread; it is dropped there if this is gone by then.
    void answer(std::function<void()> work);

    std::string service_;
    std::string dataDir_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void(Worker&)>> jobs_;
    bool busy_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> waiting_{0};
    std::shared_ptr<std::atomic<bool>> alive_;
    std::unique_ptr<Worker> worker_;
    std::thread thread_;
};
