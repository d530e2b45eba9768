/*
 * Runs an in-process HTTP leaderboard on a loopback port, holding its users, scores and counters
 * in memory. The constructor registers the routes and starts a listening thread; the destructor
 * stops and joins it. Registration hands out a user id and a secret, and later requests for
 * deletion, rank and score submission must be signed with that secret, which verify() checks
 * before the route acts. Route handlers run on server threads while a test calls the seeding,
 * switching and reading methods, so the shared state is guarded by mutex_.
 */
#include "FakeLeaderboardService.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <regex>

#include <rapidjson/document.h>

namespace {

// High nibble first, in lower case: the byte 0xa7 becomes "a7". The signature pattern in verify()
// accepts lower-case digits only, so the case matters.
std::string hex(const unsigned char* data, unsigned int size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// The buffer fits the largest digest OpenSSL supports; size comes back as 32 for SHA-256, giving
// 64 hex characters.
std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return hex(digest, size);
}

std::string hmac(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &size);
    return hex(digest, size);
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so a char above 127 has to
    // pass through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

FakeLeaderboardService::FakeLeaderboardService() {
    // Runs ahead of routing, so one switch covers every route. The lock is released when this
    // handler returns, which lets the route handler take the same mutex afterwards.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!unavailable_) return httplib::Server::HandlerResponse::Unhandled;
        // The route that normally counts submissions is not reached during an outage, so the
        // attempt is counted here.
        if (req.path == "/v1/scores") ++submissionRequests_;
        res.set_header("Retry-After", "1");
        fail(res, 503, "the leaderboard store is unavailable");
        return httplib::Server::HandlerResponse::Handled;
    });
    server_.Post("/v1/users", [this](const httplib::Request& req, httplib::Response& res) {
        rapidjson::Document doc;
        doc.Parse(req.body.c_str(), req.body.size());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("deviceId") || !doc["deviceId"].IsString() ||
            !doc.HasMember("name") || !doc["name"].IsString() || !doc.HasMember("score") || !doc["score"].IsInt())
            return fail(res, 400, "bad body");
        std::string name = doc["name"].GetString();
        // For a name of spaces only, find_first_not_of gives npos and everything is erased; the
        // next line then finds npos, which plus one wraps to 0, and erasing from 0 in an empty
        // string is harmless. The empty check below answers 400.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.empty()) return fail(res, 400, "Please choose a name.");
        std::lock_guard<std::mutex> lock(mutex_);
        // Keys are lower-cased, so "Ann" and "ANN" are the same name, while the stored User keeps
        // the spelling it was registered with.
        if (users_.count(lower(name))) return fail(res, 409, "That name is taken.");
        // Braced initialisers are evaluated left to right, so the secret uses the already
        // incremented counter: with nextId_ at 1 the user gets id "1" and "secret-15838" (2 *
        // 7919).
        User user{std::to_string(nextId_++), name, "secret-" + std::to_string(nextId_ * 7919), doc["deviceId"].GetString(),
                  doc["score"].GetInt()};
        users_[lower(name)] = user;
        res.status = 201;
        res.set_content("{\"userId\":" + jsonText(user.userId) + ",\"name\":" + jsonText(user.name) +
                            ",\"score\":" + std::to_string(user.score) + ",\"secret\":" + jsonText(user.secret) + "}",
                        "application/json");
    });
    server_.Delete(R"(/v1/users/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        User* user = verify(req, res);
        if (!user) return;
        // A valid signature proves who is asking, not that the name in the path is theirs. This
        // 401 does not add to refusedSignatures_.
        if (lower(user->name) != lower(req.matches[1].str())) return fail(res, 401, "not your name");
        users_.erase(lower(user->name));
        res.status = 204;
    });
    server_.Get(R"(/v1/users/([^/]+)/rank)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!verify(req, res)) return;
        auto it = users_.find(lower(req.matches[1].str()));
        // An unknown name is answered with rank 0 and score 0 rather than an error.
        int rank = 0, score = 0;
        if (it != users_.end()) {
            score = it->second.score;
            // Rank is one more than the number of strictly higher scores, so ties share a rank:
            // 50, 40, 40, 30 rank as 1, 2, 2, 4.
            rank = 1 + static_cast<int>(std::count_if(users_.begin(), users_.end(),
                                                       [&](const auto& u) { return u.second.score > score; }));
        }
        res.set_content("{\"rank\":" + std::to_string(rank) + ",\"score\":" + std::to_string(score) + "}",
                        "application/json");
    });
    server_.Post("/v1/scores", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++submissionRequests_;
        User* user = verify(req, res);
        if (!user) return;
        rapidjson::Document doc;
        doc.Parse(req.body.c_str(), req.body.size());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("submissionId") ||
            !doc["submissionId"].IsString() || !doc.HasMember("gained") || !doc["gained"].IsInt() ||
            !doc.HasMember("total") || !doc["total"].IsInt() || !doc.HasMember("first") || !doc["first"].IsBool())
            return fail(res, 400, "bad body");
        const std::string id = doc["submissionId"].GetString();
        // A resent submission gets the total recorded the first time and changes nothing. This
        // must come before the sum check: with score 100, gained 20 and total 120 accepted, the
        // resend would compare 120 + 20 with 120 and be refused.
        if (auto seen = ledger_.find(id); seen != ledger_.end()) {
            res.set_content("{\"total\":" + std::to_string(seen->second) + "}", "application/json");
            return;
        }
        // A refusal leaves both score and ledger untouched, so the same submissionId can be sent
        // again with corrected numbers.
        if (user->score + doc["gained"].GetInt() != doc["total"].GetInt())
            return fail(res, 409, "the total does not add up");
        user->score = doc["total"].GetInt();
        ledger_[id] = user->score;
        res.set_content("{\"total\":" + std::to_string(user->score) + "}", "application/json");
    });
    server_.Get("/v1/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
        int limit = req.has_param("limit") ? std::stoi(req.get_param_value("limit")) : 10;
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<User> order;
        for (const auto& [key, user] : users_) order.push_back(user);
        // The stable sort leaves equal scores in map order, that is, by lower-cased name.
        std::stable_sort(order.begin(), order.end(), [](const User& a, const User& b) { return a.score > b.score; });
        std::string rows;
        for (std::size_t i = 0; i < order.size() && static_cast<int>(i) < limit; ++i) {
            int rank = 1 + static_cast<int>(std::count_if(order.begin(), order.end(),
                                                         [&](const User& u) { return u.score > order[i].score; }));
            rows += std::string(rows.empty() ? "" : ",") + "{\"rank\":" + std::to_string(rank) +
                    ",\"name\":" + jsonText(order[i].name) + ",\"score\":" + std::to_string(order[i].score) + "}";
        }
        res.set_content("{\"rows\":[" + rows + "]}", "application/json");
    });
    // Binding happens before the thread starts, so port_ is already known; listening blocks and
    // therefore needs its own thread. The constructor returns once the server reports that it is
    // running.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeLeaderboardService::~FakeLeaderboardService() {
    // Stopping makes the listening call return so the join can finish; the handlers capture this,
    // so the thread must end before the members are destroyed.
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

// Takes no lock, because callers may or may not already hold mutex_.
void FakeLeaderboardService::fail(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content("{\"error\":" + jsonText(message) + "}", "application/json");
}

// The caller must hold mutex_, and keep it while using the result, which points into users_. On
// null the 401 response is already filled in, so the caller just returns.
FakeLeaderboardService::User* FakeLeaderboardService::verify(const httplib::Request& req, httplib::Response& res) {
    lastAuthorization_ = req.get_header_value("Authorization");
    static const std::regex form(R"(^RH-HMAC user=([^,]+), ts=([0-9]+), nonce=([0-9a-f]+), sig=([0-9a-f]{64})$)");
    std::smatch m;
    User* user = nullptr;
    if (std::regex_match(lastAuthorization_, m, form)) {
        for (auto& [key, candidate] : users_)
            if (candidate.userId == m[1].str()) user = &candidate;
        const long long ts = std::stoll(m[2].str());
        // The signed text is method, target, timestamp, nonce and body hash joined by newlines, so
        // altering any of them changes the expected signature. The target includes the query
        // string.
        const std::string canonical =
            req.method + "\n" + req.target + "\n" + m[2].str() + "\n" + m[3].str() + "\n" + sha256(req.body);
        // Timestamps may differ from this clock by up to 300 seconds either way, inclusive: at
        // 1000, 700 passes and 699 does not.
        const bool fresh = std::llabs(ts - static_cast<long long>(std::time(nullptr))) <= 300 &&
                           !nonces_.count(m[3].str());
        if (user && fresh && hmac(user->secret, canonical) == m[4].str()) {
            // A nonce is used up only by a request that verifies, so a refused one does not block
            // it. Resending a submission therefore needs a fresh nonce with the same submissionId.
            nonces_.insert(m[3].str());
            return user;
        }
    }
    ++refusedSignatures_;
    fail(res, 401, "bad signature");
    return nullptr;
}

// Writes straight to the table, replacing an entry with the same lower-cased name, and leaves the
// ledger and submission counts alone.
void FakeLeaderboardService::seed(const std::string& name, int score) {
    std::lock_guard<std::mutex> lock(mutex_);
    users_[lower(name)] = User{std::to_string(nextId_++), name, "seeded", "seed", score};
}

void FakeLeaderboardService::setUnavailable(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    unavailable_ = on;
}

// Returns a copy made under the lock, so the caller can read it while requests go on changing the
// table.
std::map<std::string, FakeLeaderboardService::User> FakeLeaderboardService::users() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return users_;
}

// Counts distinct accepted submission ids: one attempt during an outage, one accepted and one
// resend make 1 here but 3 in submissionRequests().
int FakeLeaderboardService::countedSubmissions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(ledger_.size());
}

int FakeLeaderboardService::submissionRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return submissionRequests_;
}

int FakeLeaderboardService::refusedSignatures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refusedSignatures_;
}

// Holds the header of the latest request that reached verify(), recorded before checking, so
// refused ones show up too.
std::string FakeLeaderboardService::lastAuthorization() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastAuthorization_;
}
