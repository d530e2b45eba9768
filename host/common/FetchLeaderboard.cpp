#include "FetchLeaderboard.h"

#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "bridges/HostCallbacks.h"
#include "bridges/online/OnlineLeaderboard.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

// The Retry-After value out of the answer's header lines ("" when there is none).
std::string retryAfterOf(emscripten_fetch_t* fetch) {
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) return {};
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    static const std::string name = "retry-after:";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= name.size()) continue;
        std::string head = line.substr(0, name.size());
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head != name) continue;
        const std::string value = line.substr(name.size());
        const auto begin = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r");
        return begin == std::string::npos ? "" : value.substr(begin, last - begin + 1);
    }
    return {};
}

} // namespace

// Everything the browser's callbacks reach; they hold it weakly, so an answer or a
// timer that comes after the leaderboard is gone finds nothing and does nothing.
struct FetchLeaderboard::State : std::enable_shared_from_this<State> {
    using Done = std::function<void(const HttpAnswer&)>;
    // A call waiting its turn; it calls finish() once its answer is handled.
    using Job = std::function<void(State&)>;

    State(const std::string& service, const std::string& dataDir) : client(service, dataDir) {}

    // One request in flight; its strings live here until the browser is done with them.
    struct Transfer {
        std::weak_ptr<State> state;
        Done done;
        std::string url, method, body;
        std::vector<std::string> headerText;
        std::vector<const char*> headers;
    };

    static void onAnswer(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        HttpAnswer answer;
        answer.status = fetch->status;
        if (answer.status != 0) {
            if (fetch->numBytes > OnlineLeaderboard::kMaxAnswerBytes) {
                answer.status = 0;
                answer.transportError = "the answer is too large";
            } else {
                answer.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
                answer.retryAfter = retryAfterOf(fetch);
            }
        } else {
            // No status: no network, a refused connection, a time-out, or a service
            // that does not let this page's origin in (CORS); the browser says which
            // only in its own console.
            answer.transportError = fetch->statusText[0] ? fetch->statusText : "the service could not be reached";
        }
        emscripten_fetch_close(fetch);
        std::shared_ptr<State> state = transfer->state.lock();
        Done done = std::move(transfer->done);
        delete transfer;
        if (!state) return;
        if (!OnlineLeaderboard::isPassing(answer)) state->retryAt = Clock::now();
        done(answer);
    }

    void send(const HttpRequest& request, Done done) {
        auto* transfer = new Transfer{weak_from_this(), std::move(done), client.service() + request.target,
                                      request.method, request.body, {}, {}};
        transfer->headerText.push_back("Accept");
        transfer->headerText.push_back("application/json");
        if (!request.body.empty()) {
            transfer->headerText.push_back("Content-Type");
            transfer->headerText.push_back("application/json");
        }
        for (const auto& [name, value] : request.headers) {
            transfer->headerText.push_back(name);
            transfer->headerText.push_back(value);
        }
        for (const std::string& text : transfer->headerText) transfer->headers.push_back(text.c_str());
        transfer->headers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strncpy(attr.requestMethod, transfer->method.c_str(), sizeof attr.requestMethod - 1);
        // Into memory only: nothing of the leaderboard goes to the browser's fetch cache.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
        attr.timeoutMSecs = kTimeoutMs;
        attr.requestHeaders = transfer->headers.data();
        if (!transfer->body.empty()) {
            attr.requestData = transfer->body.data();
            attr.requestDataSize = transfer->body.size();
        }
        attr.userData = transfer;
        attr.onsuccess = onAnswer;
        attr.onerror = onAnswer;
        emscripten_fetch(&attr, transfer->url.c_str());
    }

    void enqueue(Job job) {
        jobs.push_back(std::move(job));
        pump();
    }

    void finish() {
        busy = false;
        pump();
    }

    // Starts the next call, or else the oldest waiting submission once its time has come.
    void pump() {
        if (busy) return;
        if (!jobs.empty()) {
            Job job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            job(*this);
            return;
        }
        if (client.outbox().empty()) return;
        const Clock::time_point now = Clock::now();
        if (now < retryAt) {
            armTimer(retryAt - now);
            return;
        }
        std::optional<HttpRequest> request = client.nextSubmission();
        if (!request) return;
        busy = true;
        send(*request, [this](const HttpAnswer& reply) {
            const OnlineLeaderboard::Delivery delivery = client.readSubmission(reply);
            if (delivery == OnlineLeaderboard::Delivery::Waiting) {
                // The service's own word on when to come back counts, within reason.
                std::chrono::milliseconds wait = backoff;
                if (const long asked = std::atol(reply.retryAfter.c_str()); asked > 0 && asked <= 300)
                    wait = std::max(wait, std::chrono::milliseconds(asked * 1000));
                retryAt = Clock::now() + wait;
                backoff = std::min(backoff * 2, kLastRetry);
                engine::log("online leaderboard: %zu score(s) wait; next try in %lld ms", client.outbox().size(),
                            static_cast<long long>(wait.count()));
            } else {
                backoff = kFirstRetry;
                if (delivery == OnlineLeaderboard::Delivery::Counted)
                    engine::log("online leaderboard: a score was counted; %zu wait", client.outbox().size());
            }
            finish();
        });
    }

    // One browser timer at a time; it only looks again, so an early or extra one does no harm.
    void armTimer(Clock::duration wait) {
        if (timerArmed) return;
        timerArmed = true;
        const double ms = std::chrono::duration<double, std::milli>(wait).count() + 1.0;
        emscripten_set_timeout(
            [](void* user) {
                auto* weak = static_cast<std::weak_ptr<State>*>(user);
                if (std::shared_ptr<State> state = weak->lock()) {
                    state->timerArmed = false;
                    state->pump();
                }
                delete weak;
            },
            ms, new std::weak_ptr<State>(weak_from_this()));
    }

    // Hands `work` to the game's thread, in a later frame; dropped if this is gone by then.
    void answer(std::function<void()> work) {
        engine::MainThreadQueue::shared().post([weak = weak_from_this(), work = std::move(work)] {
            if (weak.lock()) work();
        });
    }

    OnlineLeaderboard client;
    std::deque<Job> jobs;
    bool busy = false;
    bool timerArmed = false;
    Clock::time_point retryAt = Clock::now();
    std::chrono::milliseconds backoff = kFirstRetry;
};

FetchLeaderboard::FetchLeaderboard(std::string service, std::string dataDir)
    : service_(std::move(service)), state_(std::make_shared<State>(service_, dataDir)) {
    if (!state_->client.outbox().empty()) {
        engine::log("online leaderboard: %zu score(s) wait for %s", state_->client.outbox().size(), service_.c_str());
        state_->pump();
    }
}

FetchLeaderboard::~FetchLeaderboard() = default;

std::size_t FetchLeaderboard::waitingSubmissions() const { return state_->client.outbox().size(); }

void FetchLeaderboard::createUser(const std::string& deviceId, const std::string& username, int score) {
    state_->enqueue([deviceId, username, score](State& state) {
        state.send(state.client.createUser(deviceId, username, score), [&state](const HttpAnswer& reply) {
            OnlineLeaderboard::SignUp result = state.client.readCreateUser(reply);
            if (result.ok) {
                engine::log("online leaderboard: signed up as %s", result.name.c_str());
                state.answer(
                    [result] { HostCallbacks::scoreoidUserCreateSuccess(result.userId, result.name, result.score); });
            } else {
                engine::log("online leaderboard: sign-up refused (%d): %s", reply.status, result.message.c_str());
                state.answer([message = result.message] { HostCallbacks::scoreoidUserCreateError(message); });
            }
            state.finish();
        });
    });
}

void FetchLeaderboard::deleteUser(const std::string& username) {
    state_->enqueue([username](State& state) {
        std::string message;
        std::optional<HttpRequest> request = state.client.deleteUser(username, message);
        auto report = [&state](const OnlineLeaderboard::Outcome& result) {
            if (result.ok)
                state.answer([] { HostCallbacks::scoreoidUserDeleteSuccess(); });
            else
                state.answer([message = result.message] { HostCallbacks::scoreoidUserDeleteError(message); });
        };
        if (!request) {
            // Nothing in this browser can sign for the name, so there is nothing to undo at
            // the service, and keeping the name would leave the player unable to sign out.
            engine::logWarning("online leaderboard: %s; %s is forgotten in this browser", message.c_str(),
                               username.c_str());
            report({true, ""});
            state.finish();
            return;
        }
        state.send(*request, [&state, report](const HttpAnswer& reply) {
            report(state.client.readDeleteUser(reply));
            state.finish();
        });
    });
}

void FetchLeaderboard::loadUserRank(const std::string& username) {
    state_->enqueue([username](State& state) {
        std::string message;
        std::optional<HttpRequest> request = state.client.userRank(username, message);
        if (!request) {
            // Not signed up in this browser: nothing to rank.
            engine::log("online leaderboard: %s", message.c_str());
            state.answer([] { HostCallbacks::scoreoidUserRankLoaded(0, 0); });
            state.finish();
            return;
        }
        state.send(*request, [&state, username](const HttpAnswer& reply) {
            OnlineLeaderboard::Rank rank = state.client.readUserRank(reply);
            if (rank.ok) {
                state.answer([rank] { HostCallbacks::scoreoidUserRankLoaded(rank.rank, rank.score); });
            } else {
                // The screen keeps what it shows, as on the desktop.
                engine::logWarning("online leaderboard: no rank for %s: %s", username.c_str(), rank.message.c_str());
            }
            state.finish();
        });
    });
}

void FetchLeaderboard::submitScore(const std::string& username, int gained, int total, bool first) {
    state_->enqueue([username, gained, total, first](State& state) {
        state.client.queueSubmission(username, gained, total, first);
        // A new score goes out at once, unless the service was just found away.
        if (state.backoff == kFirstRetry) state.retryAt = Clock::now();
        state.finish();
    });
}

void FetchLeaderboard::loadLeaderboard() {
    state_->enqueue([](State& state) {
        state.send(state.client.leaderboard(), [&state](const HttpAnswer& reply) {
            OnlineLeaderboard::Board board = state.client.readLeaderboard(reply);
            if (board.ok) {
                state.answer([rows = std::move(board.rows)] { HostCallbacks::scoreoidLeaderboardLoaded(rows); });
            } else {
                engine::logWarning("online leaderboard: no leaderboard from %s: %s", state.client.service().c_str(),
                                   board.message.c_str());
            }
            state.finish();
        });
    });
}
