/*
 * Connects an httplib server to the leaderboard service. Each request passes the pre-routing
 * handler, which starts its clock, settles CORS and charges the address bucket; then a route
 * handler calls the service, through signedRoute where a signature is needed, and send writes the
 * Answer out. The logger callback runs finish last, which records the metrics and the log line.
 * The start time and the user travel between these steps in thread-local variables. bind must
 * succeed before run is called.
 */
#include "HttpFront.h"

#include "Log.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace leaderboard {
namespace {

using Clock = std::chrono::steady_clock;
// These can be thread-local because httplib takes a request from pre-routing to the logger on one
// worker thread. The same worker serves many requests in turn, so tUser is cleared at the start
// and again in finish; otherwise an unsigned request would be logged under the previous user.
thread_local Clock::time_point tStarted;
thread_local std::string tUser;

// Sorts a request for the metrics by its path, apart from the server's own routing, so refused and
// unmatched requests are counted too. Apart from OPTIONS the method is not looked at: a GET of
// /v1/scores counts as Score.
Route routeOf(const httplib::Request& req) {
    const std::string& p = req.path;
    if (req.method == "OPTIONS") return Route::Preflight;
    if (p == "/v1/users") return Route::SignUp;
    if (p == "/v1/scores") return Route::Score;
    if (p == "/v1/leaderboard") return Route::Top;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (p.rfind("/v1/leaderboard/around/", 0) == 0) return Route::Around;
    // "/v1/users/ada/rank" gives Rank and "/v1/users/ada" gives Delete.
    if (p.rfind("/v1/users/", 0) == 0) return p.size() > 5 && p.substr(p.size() - 5) == "/rank" ? Route::Rank : Route::Delete;
    if (p == "/healthz") return Route::Health;
    if (p == "/metrics") return Route::Metrics;
    return Route::Other;
}

// Texts for errors that arrive without a body, such as those httplib raises itself before a
// handler runs.
const char* defaultMessage(int status) {
    switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "the request took too long";
    case 413: return "the body is larger than the service accepts";
    case 414: return "the address is too long";
    default: return status >= 500 ? "internal error" : "request refused";
    }
}

} // namespace

// The config, service, store and ranks are held by reference and must outlive this object. The
// routes are registered here, so they are in place before bind can be called.
HttpFront::HttpFront(const Config& c, LeaderboardService& s, PgStore& st, RedisRanks& r)
    : config(c), service(s), store(st), ranks(r), addressBuckets(c.addressRate, c.addressBurst),
      userBuckets(c.userRate, c.userBurst), server(std::make_unique<httplib::Server>()) {
    const int threads = config.threads;
    // httplib calls this when it starts to listen and owns the pool it gets back.
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Headers and body leave in separate writes; without this each answer waits for a delayed ACK.
    server->set_tcp_nodelay(true);
    // httplib answers a larger body with 413, and the error handler in routes adds the JSON text.
    server->set_payload_max_length(config.maxBodyBytes);
    // A client that trickles its request in is cut off rather than holding a worker.
    server->set_read_timeout(config.readTimeoutSeconds, 0);
    server->set_write_timeout(config.readTimeoutSeconds, 0);
    // An idle connection is closed after five seconds, which gives its worker back to the pool.
    server->set_keep_alive_timeout(5);
    server->set_keep_alive_max_count(10000);
    routes();
}

// Defined here and not in the header, because unique_ptr needs the full type of httplib::Server to
// delete it and the header only declares it.
HttpFront::~HttpFront() = default;

// bind_to_any_port itself gives the chosen port or -1, while bind_to_port gives only a bool, so
// the configured port is returned in its place.
int HttpFront::bind() {
    if (config.port == 0) return server->bind_to_any_port(config.listen);
    return server->bind_to_port(config.listen, config.port) ? config.port : -1;
}

void HttpFront::run() { server->listen_after_bind(); }

void HttpFront::stop() { server->stop(); }

// The result is the key of the address bucket and appears in the log line. With trustForwardedFor,
// the last entry of the last X-Forwarded-For header is taken: "a, b" gives "b". A missing or blank
// entry falls back to the address of the connection.
std::string HttpFront::clientAddress(const httplib::Request& req) const {
    if (config.trustForwardedFor) {
        // The balancer appends the address it saw; anything before it came from the client.
        const size_t n = req.get_header_value_count("X-Forwarded-For");
        if (n > 0) {
            std::string value = req.get_header_value("X-Forwarded-For", n - 1);
            const size_t comma = value.rfind(',');
            if (comma != std::string::npos) value = value.substr(comma + 1);
            // For a value of blanks only, find_first_not_of gives npos and the erase empties the
            // string.
            value.erase(0, value.find_first_not_of(' '));
            if (!value.empty()) return value;
        }
    }
    return req.remote_addr;
}

// A 204 must not carry a body, so any text in the answer is dropped for it.
void HttpFront::send(httplib::Response& res, const Answer& answer) {
    res.status = answer.status;
    if (answer.retryAfter > 0) res.set_header("Retry-After", std::to_string(answer.retryAfter));
    if (answer.status == 204) return;
    res.set_content(answer.body, "application/json");
}

// Returns true when the response is complete, which is the case for every OPTIONS request. Other
// requests go on to their route even from an origin that is not listed; they merely lack the allow
// header, and without it a browser keeps the answer from the page. Origins must match a configured
// entry exactly.
bool HttpFront::cors(const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    const bool allowed = !origin.empty() && std::find(config.allowedOrigins.begin(), config.allowedOrigins.end(),
                                                      origin) != config.allowedOrigins.end();
    if (allowed) {
        res.set_header("Access-Control-Allow-Origin", origin);
        // The answer depends on the origin, so a shared cache must not hand one origin's copy to
        // another.
        res.set_header("Vary", "Origin");
        // A page may read when to come back, as every other client does.
        res.set_header("Access-Control-Expose-Headers", "Retry-After");
    }
    if (req.method != "OPTIONS") return false;
    if (!allowed) {
        send(res, Answer::error(403, "this origin may not call the leaderboard"));
        return true;
    }
    res.set_header("Access-Control-Allow-Methods", "GET, POST, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    // Browsers may keep this preflight answer for 600 seconds, though some cap it lower.
    res.set_header("Access-Control-Max-Age", "600");
    res.status = 204;
    return true;
}

bool HttpFront::admitAddress(const httplib::Request& req, httplib::Response& res) {
    int retryAfter = 1;
    if (addressBuckets.take(clientAddress(req), retryAfter)) return true;
    send(res, Answer::error(429, "too many requests from this address", retryAfter));
    return false;
}

// The signature is checked before the user's bucket is charged, so a forged request cannot use up
// somebody else's tokens. By then authenticate has claimed the nonce, so a client that gets this
// 429 has to sign again with a new nonce when it retries.
template <typename Handler>
void HttpFront::signedRoute(const httplib::Request& req, httplib::Response& res, Handler handler) {
    std::string userId;
    // Passes the target, query included, and not just the path, so a signature also covers
    // parameters such as span.
    Answer auth = service.authenticate(req.method, req.target, req.body, req.get_header_value("Authorization"), userId);
    // Status 0 is authenticate's sign that the request passed; any other status is an answer ready
    // to send.
    if (auth.status != 0) {
        send(res, auth);
        return;
    }
    tUser = userId;
    int retryAfter = 1;
    if (!userBuckets.take(userId, retryAfter)) {
        send(res, Answer::error(429, "too many requests from this user", retryAfter));
        return;
    }
    send(res, handler(userId));
}

// Runs after the response is settled, so the status is the final one, error handler included. The
// metrics are recorded at every log level; only the line depends on Info.
void HttpFront::finish(const httplib::Request& req, const httplib::Response& res) {
    const double seconds = std::chrono::duration<double>(Clock::now() - tStarted).count();
    metrics.record(routeOf(req), res.status, seconds);
    if (Log::enabled(LogLevel::Info)) {
        // The path, never the query's or the body's contents beyond it, and never the Authorization header.
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.2f", seconds * 1000);
        Log::info(clientAddress(req) + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " +
                  ms + " ms" + (tUser.empty() ? "" : " user=" + tUser));
    }
    tUser.clear();
}

void HttpFront::routes() {
    httplib::Server& s = *server;
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        tStarted = Clock::now();
        tUser.clear();
        // CORS comes before the bucket for two reasons: preflights cost no tokens, and a 429
        // already carries the headers that let a page read it and its Retry-After.
        if (cors(req, res)) return httplib::Server::HandlerResponse::Handled;
        // Probes and scrapers are not charged, so a busy address cannot make the service look
        // down.
        if (req.path == "/healthz" || req.path == "/metrics") return httplib::Server::HandlerResponse::Unhandled;
        return admitAddress(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                      : httplib::Server::HandlerResponse::Handled;
    });
    // httplib also calls this for errors the handlers answered themselves; the test for an empty
    // body keeps their message.
    s.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) send(res, Answer::error(res.status, defaultMessage(res.status)));
    });
    // The client gets a fixed text, and the exception's own message is not passed on.
    s.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send(res, Answer::error(500, "internal error"));
    });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) { finish(req, res); });

    s.Post("/v1/users", [this](const httplib::Request& req, httplib::Response& res) { send(res, service.signUp(req.body)); });
    s.Delete(R"(/v1/users/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        // Capturing by reference works because signedRoute runs the handler before it returns.
        signedRoute(req, res, [&](const std::string& user) { return service.deleteUser(user, name); });
    });
    s.Get(R"(/v1/users/(.+)/rank)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        signedRoute(req, res, [&](const std::string&) { return service.rank(name); });
    });
    s.Post("/v1/scores", [this](const httplib::Request& req, httplib::Response& res) {
        signedRoute(req, res, [&](const std::string& user) { return service.submit(user, req.body); });
    });
    s.Get("/v1/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string limit = req.has_param("limit") ? req.get_param_value("limit") : "";
        // An absent limit is passed on as empty text, so "?limit=" has to be refused here, where
        // the two can still be told apart.
        if (req.has_param("limit") && limit.empty()) {
            send(res, Answer::error(400, "limit: the count must be a whole number from 1 to 100"));
            return;
        }
        send(res, service.top(limit));
    });
    s.Get(R"(/v1/leaderboard/around/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        const std::string span = req.has_param("span") ? req.get_param_value("span") : "";
        // Refused before signedRoute, so the request's nonce and the user's tokens are not spent
        // on it.
        if (req.has_param("span") && span.empty()) {
            send(res, Answer::error(400, "span: the count must be a whole number from 0 to 50"));
            return;
        }
        signedRoute(req, res, [&](const std::string&) { return service.around(name, span); });
    });
    // PostgreSQL alone decides between 200 and 503. Redis is only reported, because the board can
    // still be answered from PostgreSQL without it.
    s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        const bool pg = store.ping();
        service.notePostgres(pg);
        std::string body = std::string("{\"status\":\"") + (pg ? "ok" : "degraded") + "\",\"postgresql\":" +
                           (pg ? "true" : "false") + ",\"redis\":" + (ranks.up() ? "true" : "false") +
                           ",\"ranksFromRedis\":" + (ranks.ready() ? "true" : "false") + "}";
        send(res, Answer::json(pg ? 200 : 503, body));
        if (!pg) res.set_header("Retry-After", std::to_string(config.retryAfterSeconds));
    });
    // Uses the state the service holds about PostgreSQL and sends no ping of its own, so a scrape
    // does not wait for the database.
    s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(metrics.render(service.postgresUp(), ranks.up(), ranks.ready(), ranks.rebuilds()),
                        "text/plain; version=0.0.4");
    });
}

} // namespace leaderboard
