#pragma once
// The HTTP side: routes, the JSON error bodies, body and time limits, token buckets per
// address and per user, CORS for the configured browser pages, /healthz, /metrics and
// one log line per request.
#include "Config.h"
#include "LeaderboardService.h"
#include "Metrics.h"
#include "TokenBuckets.h"

#include <memory>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace leaderboard {

class HttpFront {
public:
    HttpFront(const Config& config, LeaderboardService& service, PgStore& store, RedisRanks& ranks);
    ~HttpFront();
    // Binds the address; returns the port (the chosen one for port 0), or -1.
    int bind();
    void run();  // serves until stop()
    void stop();

private:
    void routes();
    bool admitAddress(const httplib::Request& req, httplib::Response& res);
    bool cors(const httplib::Request& req, httplib::Response& res);
    void send(httplib::Response& res, const Answer& answer);
    // Runs `handler` for a signed request once its signature and its user's bucket pass.
    template <typename Handler>
    void signedRoute(const httplib::Request& req, httplib::Response& res, Handler handler);
    std::string clientAddress(const httplib::Request& req) const;
    void finish(const httplib::Request& req, const httplib::Response& res);

    const Config& config;
    LeaderboardService& service;
    PgStore& store;
    RedisRanks& ranks;
    Metrics metrics;
    TokenBuckets addressBuckets, userBuckets;
    std::unique_ptr<httplib::Server> server;
};

} // namespace leaderboard
