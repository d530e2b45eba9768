#include "HttpLeaderboard.h"

#include <algorithm>
#include <cstdlib>

#include "CurlTransport.h"
#include "bridges/HostCallbacks.h"
#include "bridges/online/OnlineLeaderboard.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

// What only the worker thread touches.
struct HttpLeaderboard::Worker {
    Worker(const std::string& service, const std::string& dataDir, const std::atomic<bool>* stop)
        : client(service, dataDir), transport(client.service(), stop) {}

    // Sends `request`; an answer that shows the service is there again lets the
    // waiting submissions go at once.
    HttpAnswer send(const HttpRequest& request) {
        HttpAnswer answer = transport.send(request);
        if (!OnlineLeaderboard::isPassing(answer)) retryAt = std::chrono::steady_clock::now();
        return answer;
    }

    OnlineLeaderboard client;
    CurlTransport transport;
    std::chrono::steady_clock::time_point retryAt = std::chrono::steady_clock::now();
    std::chrono::milliseconds backoff = HttpLeaderboard::kFirstRetry;
};

HttpLeaderboard::HttpLeaderboard(std::string service, std::string dataDir)
    : service_(std::move(service)), dataDir_(std::move(dataDir)), alive_(std::make_shared<std::atomic<bool>>(true)) {
    busy_ = true;  // until the worker has looked at the outbox once
    // Made here, so the outbox is read before the first call; only the worker uses it from now on.
    worker_ = std::make_unique<Worker>(service_, dataDir_, &stop_);
    waiting_.store(worker_->client.outbox().size());
    thread_ = std::thread([this] { workerLoop(); });
}

HttpLeaderboard::~HttpLeaderboard() {
    alive_->store(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    worker_.reset();
}

void HttpLeaderboard::answer(std::function<void()> work) {
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    engine::MainThreadQueue::shared().post([alive, work = std::move(work)] {
        if (alive->load()) work();
    });
}

void HttpLeaderboard::enqueue(std::function<void(Worker&)> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void HttpLeaderboard::workerLoop() {
    Worker& worker = *worker_;
    if (!worker.client.outbox().empty())
        engine::log("online leaderboard: %zu score(s) wait for %s", worker.client.outbox().size(), service_.c_str());
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_.load()) {
        if (jobs_.empty()) {
            const bool waiting = !worker.client.outbox().empty();
            if (!waiting || std::chrono::steady_clock::now() < worker.retryAt) {
                busy_ = false;
                idle_.notify_all();
                if (waiting)
                    wake_.wait_until(lock, worker.retryAt, [&] { return stop_.load() || !jobs_.empty(); });
                else
                    wake_.wait(lock, [&] { return stop_.load() || !jobs_.empty(); });
                busy_ = true;
                if (stop_.load()) break;
            }
        }
        if (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job(worker);
            lock.lock();
            continue;  // calls first, in the order they came; then the outbox
        }
        if (std::chrono::steady_clock::now() < worker.retryAt) continue;
        lock.unlock();
        // The outbox, oldest first, until it is empty or the service cannot take one now.
        while (!stop_.load()) {
            std::optional<HttpRequest> request = worker.client.nextSubmission();
            if (!request) break;
            HttpAnswer reply = worker.transport.send(*request);
            if (stop_.load() && !reply.answered()) break;
            const OnlineLeaderboard::Delivery delivery = worker.client.readSubmission(reply);
            if (delivery == OnlineLeaderboard::Delivery::Waiting) {
                // The service's own word on when to come back counts, within reason.
                std::chrono::milliseconds wait = worker.backoff;
                if (const long asked = std::atol(reply.retryAfter.c_str()); asked > 0 && asked <= 300)
                    wait = std::max(wait, std::chrono::milliseconds(asked * 1000));
                worker.retryAt = std::chrono::steady_clock::now() + wait;
                worker.backoff = std::min(worker.backoff * 2, kLastRetry);
                break;
            }
            worker.backoff = kFirstRetry;
            if (delivery == OnlineLeaderboard::Delivery::Counted)
                engine::log("online leaderboard: a score was counted; %zu wait", worker.client.outbox().size());
        }
        waiting_.store(worker.client.outbox().size());
        lock.lock();
    }
    busy_ = false;
    idle_.notify_all();
}

bool HttpLeaderboard::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, limit, [&] { return !busy_ && jobs_.empty(); });
}

void HttpLeaderboard::createUser(const std::string& deviceId, const std::string& username, int score) {
    enqueue([this, deviceId, username, score](Worker& worker) {
        const HttpAnswer reply = worker.send(worker.client.createUser(deviceId, username, score));
        OnlineLeaderboard::SignUp result = worker.client.readCreateUser(reply);
        if (result.ok) {
            engine::log("online leaderboard: signed up as %s", result.name.c_str());
            answer([result] { HostCallbacks::scoreoidUserCreateSuccess(result.userId, result.name, result.score); });
        } else {
            engine::log("online leaderboard: sign-up refused (%d): %s", reply.status, result.message.c_str());
            answer([message = result.message] { HostCallbacks::scoreoidUserCreateError(message); });
        }
    });
}

void HttpLeaderboard::deleteUser(const std::string& username) {
    enqueue([this, username](Worker& worker) {
        std::string message;
        std::optional<HttpRequest> request = worker.client.deleteUser(username, message);
        OnlineLeaderboard::Outcome result{true, ""};
        if (request) {
            result = worker.client.readDeleteUser(worker.send(*request));
        } else {
            // Signed up elsewhere (the local board, another service) or the account file
            // is gone: nothing here can sign for the name, so there is nothing to undo at
            // the service, and keeping the name would leave the player unable to sign out.
            engine::logWarning("online leaderboard: %s; %s is forgotten on this computer", message.c_str(),
                               username.c_str());
        }
        if (result.ok)
            answer([] { HostCallbacks::scoreoidUserDeleteSuccess(); });
        else
            answer([message = result.message] { HostCallbacks::scoreoidUserDeleteError(message); });
    });
}

void HttpLeaderboard::loadUserRank(const std::string& username) {
    enqueue([this, username](Worker& worker) {
        std::string message;
        std::optional<HttpRequest> request = worker.client.userRank(username, message);
        if (!request) {
            // Not signed up on this computer: nothing to rank.
            engine::log("online leaderboard: %s", message.c_str());
            answer([] { HostCallbacks::scoreoidUserRankLoaded(0, 0); });
            return;
        }
        OnlineLeaderboard::Rank rank = worker.client.readUserRank(worker.send(*request));
        if (!rank.ok) {
            // The screen keeps what it shows; nothing is answered, as when a phone host stays silent.
            engine::logWarning("online leaderboard: no rank for %s: %s", username.c_str(), rank.message.c_str());
            return;
        }
        answer([rank] { HostCallbacks::scoreoidUserRankLoaded(rank.rank, rank.score); });
    });
}

void HttpLeaderboard::submitScore(const std::string& username, int gained, int total, bool first) {
    enqueue([this, username, gained, total, first](Worker& worker) {
        worker.client.queueSubmission(username, gained, total, first);
        waiting_.store(worker.client.outbox().size());
        // A new score goes out at once, unless the service was just found away.
        if (worker.backoff == kFirstRetry) worker.retryAt = std::chrono::steady_clock::now();
    });
}

void HttpLeaderboard::loadLeaderboard() {
    enqueue([this](Worker& worker) {
        OnlineLeaderboard::Board board = worker.client.readLeaderboard(worker.send(worker.client.leaderboard()));
        if (!board.ok) {
            engine::logWarning("online leaderboard: no leaderboard from %s: %s", service_.c_str(),
                               board.message.c_str());
            return;
        }
        answer([rows = std::move(board.rows)] { HostCallbacks::scoreoidLeaderboardLoaded(rows); });
    });
}
