/*
 * Turns leaderboard actions into HTTP requests and reads the answers, without sending anything
 * itself: the caller carries out each request and passes the answer to the matching read method.
 * Sign-up goes unsigned and yields the account whose secret signs rank, delete and score requests;
 * the board is fetched unsigned. Scores go into the outbox first, then out one at a time through
 * nextSubmission() and readSubmission(), which share inFlight_ and so must be called in pairs. The
 * account is cached after the first look at the disk.
 */
#include "bridges/online/OnlineLeaderboard.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bridges/online/RequestSigner.h"
#include "engine/core/Log.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void putString(Writer& writer, const char* key, const std::string& value) {
    writer.Key(key);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

std::string text(const rapidjson::StringBuffer& buffer) { return std::string(buffer.GetString(), buffer.GetSize()); }

// ASCII letters match in either case, so "Ada" and "ADA" are one name. The parameters are unsigned
// char because tolower is undefined for most negative values.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A JSON object answer, or nullopt for anything else (too big, not JSON, not an object).
std::optional<rapidjson::Document> objectOf(const HttpAnswer& answer) {
    if (answer.body.size() > OnlineLeaderboard::kMaxAnswerBytes) return std::nullopt;
    rapidjson::Document doc;
    doc.Parse(answer.body.c_str(), answer.body.size());
    if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
    return doc;
}

// False for a missing, textual or fractional member. A 64-bit whole number outside the range of
// int is clamped instead: 3000000000 becomes 2147483647.
bool intMember(const rapidjson::Value& object, const char* name, int& out) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsInt64()) return false;
    const std::int64_t value = it->value.GetInt64();
    out = static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
    return true;
}

bool stringMember(const rapidjson::Value& object, const char* name, std::string& out) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// The service's ids are text; a numeric one is taken as its decimal text.
bool idMember(const rapidjson::Value& object, const char* name, std::string& out) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return false;
    if (it->value.IsString()) out.assign(it->value.GetString(), it->value.GetStringLength());
    else if (it->value.IsUint64()) out = std::to_string(it->value.GetUint64());
    else return false;
    return !out.empty();
}

const char* const kUnreachable = "The leaderboard cannot be reached right now. Please try again later.";

} // namespace

// dataDir is copied into account_ because outbox_ still needs it; constructing outbox_ reads the
// waiting scores at once. Trailing slashes are cut because request targets begin with one and
// because a stored account is matched by the exact service text.
OnlineLeaderboard::OnlineLeaderboard(std::string service, std::string dataDir)
    : service_(std::move(service)),
      account_(dataDir),
      outbox_(dataDir + LeaderboardOutbox::kFile),
      clock_([] { return static_cast<std::int64_t>(std::time(nullptr)); }) {
    while (!service_.empty() && service_.back() == '/') service_.pop_back();
}

bool OnlineLeaderboard::isServiceAddress(const std::string& address) {
    std::size_t scheme = 0;
    if (address.rfind("http://", 0) == 0) scheme = 7;
    else if (address.rfind("https://", 0) == 0) scheme = 8;
    else return false;
    if (address.size() <= scheme || address[scheme] == '/') return false;
    return std::all_of(address.begin(), address.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; }) &&
           address.find_first_of("?#", scheme) == std::string::npos;
}

// Works byte by byte, so a UTF-8 é (C3 A9) becomes %C3%A9. A '/' turns into %2F, which keeps a
// name inside one path segment. With c unsigned, the shift gives an index from 0 to 15.
std::string OnlineLeaderboard::percentEncoded(const std::string& value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

// The service's own error text wins, even at 503 or 429. Without one, those two read as
// unreachable and other statuses are named by number.
std::string OnlineLeaderboard::errorText(const HttpAnswer& answer) {
    if (!answer.answered()) return kUnreachable;
    std::string message;
    if (auto doc = objectOf(answer); doc && stringMember(*doc, "error", message) && !message.empty()) return message;
    if (answer.status == 503 || answer.status == 429) return kUnreachable;
    return "The leaderboard refused the request (status " + std::to_string(answer.status) + ").";
}

// True when the same request may work later: no answer, 302, 429 and 500 are passing, 200 and 404
// are not. readSubmission() keeps a score waiting on this.
bool OnlineLeaderboard::isPassing(const HttpAnswer& answer) {
    return !answer.answered() || answer.status == 408 || answer.status == 429 || answer.status >= 500 ||
           (answer.status >= 300 && answer.status < 400);
}

// The disk is read once: cacheLoaded_ also remembers that nothing was found. readCreateUser()
// fills the cache and readDeleteUser() empties it. An account kept under another name gives
// nullopt.
std::optional<LeaderboardAccount::Entry> OnlineLeaderboard::accountFor(const std::string& name) {
    if (!cacheLoaded_) {
        cached_ = account_.load(service_);
        cacheLoaded_ = true;
    }
    if (cached_ && sameName(cached_->name, name)) return cached_;
    return std::nullopt;
}

HttpRequest OnlineLeaderboard::signedRequest(const LeaderboardAccount::Entry& account, std::string method,
                                             std::string target, std::string body) const {
    // The arguments move into the request first and are signed from there, because the parameters
    // no longer hold their text. Method, target and body must not change afterwards, or the header
    // would belong to a different request.
    HttpRequest request{std::move(method), std::move(target), std::move(body), {}};
    const std::string nonce = RequestSigner::randomHex(16);
    request.headers.emplace_back("Authorization",
                                 RequestSigner::authorization(account.userId, account.secret, request.method,
                                                              request.target, request.body, clock_(), nonce));
    return request;
}

HttpRequest OnlineLeaderboard::createUser(const std::string& deviceId, const std::string& name, int score) const {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    putString(writer, "deviceId", deviceId);
    putString(writer, "name", name);
    writer.Key("score");
    writer.Int(score);
    writer.EndObject();
    return HttpRequest{"POST", "/v1/users", text(buffer), {}};
}

OnlineLeaderboard::SignUp OnlineLeaderboard::readCreateUser(const HttpAnswer& answer) {
    SignUp result;
    if (answer.status != 201 && answer.status != 200) {
        std::string said;
        auto doc = objectOf(answer);
        const bool explained = doc && stringMember(*doc, "error", said) && !said.empty();
        // A 409 gets the taken-name text only when the service gave no explanation of its own.
        result.message = answer.status == 409 && !explained ? "That user name is already taken." : errorText(answer);
        return result;
    }
    LeaderboardAccount::Entry account;
    account.service = service_;
    auto doc = objectOf(answer);
    // All four members must be there, with id, name and secret not empty: signing needs the id and
    // secret, and accountFor() matches by name. The name kept is the one the service answered, not
    // the one asked for.
    if (!doc || !idMember(*doc, "userId", account.userId) || !stringMember(*doc, "name", account.name) ||
        !intMember(*doc, "score", result.score) || !stringMember(*doc, "secret", account.secret) ||
        account.secret.empty() || account.name.empty()) {
        engine::logWarning("online leaderboard: the sign-up answer is not one the game understands");
        result.message = "The leaderboard sent an answer the game does not understand.";
        return result;
    }
    std::string error;
    if (!account_.save(account, &error)) {
        // Without the secret no later request can be signed: the sign-up has not worked for this player.
        engine::logWarning("online leaderboard: cannot keep the account in %s: %s", account_.path().c_str(),
                           error.c_str());
        result.message = "The leaderboard account could not be saved on this computer.";
        return result;
    }
    cached_ = account;
    cacheLoaded_ = true;
    result.ok = true;
    result.userId = account.userId;
    result.name = account.name;
    return result;
}

std::optional<HttpRequest> OnlineLeaderboard::deleteUser(const std::string& name, std::string& message) {
    auto account = accountFor(name);
    if (!account) {
        message = "There is no leaderboard account for " + name + " on this computer.";
        return std::nullopt;
    }
    return signedRequest(*account, "DELETE", "/v1/users/" + percentEncoded(name), "");
}

OnlineLeaderboard::Outcome OnlineLeaderboard::readDeleteUser(const HttpAnswer& answer) {
    // Gone already is what was asked for.
    if (answer.status == 204 || answer.status == 200 || answer.status == 404) {
        // cacheLoaded_ is left as it is: once deleteUser() has set it, accountFor() answers
        // nullopt without reading the disk again.
        account_.forget();
        cached_.reset();
        return {true, ""};
    }
    return {false, errorText(answer)};
}

std::optional<HttpRequest> OnlineLeaderboard::userRank(const std::string& name, std::string& message) {
    auto account = accountFor(name);
    if (!account) {
        message = "There is no leaderboard account for " + name + " on this computer.";
        return std::nullopt;
    }
    return signedRequest(*account, "GET", "/v1/users/" + percentEncoded(name) + "/rank", "");
}

OnlineLeaderboard::Rank OnlineLeaderboard::readUserRank(const HttpAnswer& answer) const {
    Rank result;
    if (answer.status == 404) {
        result.ok = true;  // an unknown name has no rank
        return result;
    }
    if (answer.status != 200) {
        result.message = errorText(answer);
        return result;
    }
    auto doc = objectOf(answer);
    if (!doc || !intMember(*doc, "rank", result.rank) || !intMember(*doc, "score", result.score)) {
        result.message = "not a rank answer";
        return result;
    }
    result.ok = true;
    return result;
}

HttpRequest OnlineLeaderboard::leaderboard(int limit) const {
    return HttpRequest{"GET", "/v1/leaderboard?limit=" + std::to_string(limit), "", {}};
}

OnlineLeaderboard::Board OnlineLeaderboard::readLeaderboard(const HttpAnswer& answer) const {
    Board result;
    if (answer.status != 200) {
        result.message = errorText(answer);
        return result;
    }
    auto doc = objectOf(answer);
    // Without a document the iterator is only a placeholder; the test below checks doc first and
    // so never compares or reads it.
    auto rows = doc ? doc->FindMember("rows") : rapidjson::Value::MemberIterator();
    if (!doc || rows == doc->MemberEnd() || !rows->value.IsArray()) {
        result.message = "not a leaderboard answer";
        return result;
    }
    for (const auto& row : rows->value.GetArray()) {
        if (result.rows.size() == static_cast<std::size_t>(kTopRows)) break;
        LeaderboardInfo info;
        if (!row.IsObject() || !intMember(row, "rank", info.rank) || !stringMember(row, "name", info.username) ||
            !intMember(row, "score", info.score)) {
            // One unreadable row fails the whole board, so the rows before it are dropped and the
            // caller gets no partial list.
            result.rows.clear();
            result.message = "a leaderboard row is not one the game understands";
            return result;
        }
        info.loaded = 1;
        result.rows.push_back(std::move(info));
    }
    result.ok = true;
    return result;
}

bool OnlineLeaderboard::queueSubmission(const std::string& name, int gained, int total, bool first) {
    LeaderboardOutbox::Submission submission{RequestSigner::randomHex(16), name, gained, total, first};
    // The id is drawn once and stored with the score, so each resend carries the same one. An
    // empty id cannot be queued: the outbox would take its file as damaged at the next start, and
    // readSubmission() reads an empty id as nothing in flight.
    if (submission.id.empty()) {
        engine::logWarning("online leaderboard: no random source for a submission id; the score of %s waits",
                           name.c_str());
        return false;
    }
    std::string error;
    // False here still leaves the score in memory, so nextSubmission() can send it during this
    // run.
    if (!outbox_.add(std::move(submission), &error)) {
        engine::logWarning("online leaderboard: cannot write %s (%s); the score is sent but not kept over a restart",
                           outbox_.path().c_str(), error.c_str());
        return false;
    }
    return true;
}

// Builds a request for the oldest score that has an account and leaves that score in the outbox
// until readSubmission() settles it. Calling again before that builds the same score once more.
std::optional<HttpRequest> OnlineLeaderboard::nextSubmission() {
    inFlight_.clear();
    while (!outbox_.empty()) {
        const LeaderboardOutbox::Submission& next = outbox_.front();
        auto account = accountFor(next.name);
        if (!account) {
            engine::logWarning("online leaderboard: dropping a waiting score of %s (%d): no account for it on this "
                               "computer",
                               next.name.c_str(), next.total);
            // This erases the score from memory even when the write fails, so the loop moves on
            // and ends.
            outbox_.remove(next.id);
            continue;
        }
        rapidjson::StringBuffer buffer;
        Writer writer(buffer);
        writer.StartObject();
        putString(writer, "submissionId", next.id);
        writer.Key("gained");
        writer.Int(next.gained);
        writer.Key("total");
        writer.Int(next.total);
        writer.Key("first");
        writer.Bool(next.first);
        writer.EndObject();
        inFlight_ = next.id;
        return signedRequest(*account, "POST", "/v1/scores", text(buffer));
    }
    return std::nullopt;
}

// Counted and Refused take the score out of the outbox, while Waiting keeps it at the front for
// the next attempt: 201 counts, 503 waits, 400 is refused.
OnlineLeaderboard::Delivery OnlineLeaderboard::readSubmission(const HttpAnswer& answer) {
    const std::string id = inFlight_;
    inFlight_.clear();
    // With no request in flight, or its answer already read, the outbox is not touched.
    if (id.empty()) return Delivery::Waiting;
    if (isPassing(answer)) {
        engine::log("online leaderboard: score %s waits (%s)", id.c_str(),
                    answer.answered() ? ("status " + std::to_string(answer.status)).c_str()
                                      : answer.transportError.c_str());
        return Delivery::Waiting;
    }
    std::string error;
    if (answer.status >= 200 && answer.status < 300) {
        if (!outbox_.remove(id, &error))
            engine::logWarning("online leaderboard: cannot write %s (%s); the score may be sent again, and counts once",
                               outbox_.path().c_str(), error.c_str());
        return Delivery::Counted;
    }
    engine::logWarning("online leaderboard: the service refused a score (status %d: %s); it is not sent again",
                       answer.status, errorText(answer).c_str());
    // A refused score must leave the front, or it would be sent again and again and hold up those
    // behind it.
    outbox_.remove(id, &error);
    return Delivery::Refused;
}
