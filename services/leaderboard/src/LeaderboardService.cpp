/*
 * Carries out the leaderboard's requests: checks signatures, signs users up, takes scores and
 * reads ranks, each returned as an Answer. PostgreSQL holds the record and is written first; Redis
 * then gets the same name and total, and reads try it before falling back to PostgreSQL.
 * RequestDecoder checks the input before either is touched. Most store calls are followed by
 * notePostgres, which passes on whether the database answered. Worker threads share the cache of
 * verified users, guarded by usersMutex, and the nonce cache.
 */
#include "LeaderboardService.h"

#include "Crypto.h"
#include "Log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ctime>

namespace leaderboard {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void putString(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

void putInt(Writer& w, const char* key, int64_t value) {
    w.Key(key);
    w.Int64(value);
}

// Ranks for rows in board order whose first row has `firstRank` and sits at `offset`.
void rankInOrder(std::vector<BoardRow>& rows, int64_t offset, int64_t firstRank) {
    for (size_t i = 0; i < rows.size(); ++i) {
        // Equal scores share a rank and the next lower one skips ahead: 90, 80, 80, 70 from offset
        // 0 rank 1, 2, 2, 4. A page that starts at offset 2, inside the tie, gets firstRank 2 for
        // its 80, and its 70 gets 2 + 1 + 1 = 4 again.
        rows[i].rank = i == 0 ? firstRank
                              : (rows[i].score == rows[i - 1].score ? rows[i - 1].rank
                                                                     : offset + static_cast<int64_t>(i) + 1);
    }
}

// How long a user who was checked once skips the database. A user deleted through another process
// can still pass knownUser for that long.
constexpr auto kVerifiedFor = std::chrono::seconds(30);

} // namespace

// Nonces are kept for twice the allowed skew because a timestamp may be off either way. With 300
// seconds, a request stamped 300 ahead stays acceptable for 600 seconds, and its nonce must be
// remembered throughout.
LeaderboardService::LeaderboardService(const Config& c, PgStore& s, RedisRanks& r)
    : config(c), store(s), ranks(r), nonces(2 * c.clockSkewSeconds) {}

// The secret is computed again whenever it is needed, so the database holds only its hash.
// Changing the server key or this prefix changes every user's secret.
std::string LeaderboardService::secretFor(const std::string& userId) const {
    return Crypto::hmacSha256Hex(config.serverKey, "ridgehaul-leaderboard user secret\n" + userId);
}

Answer LeaderboardService::down() const {
    return Answer::error(503, "the leaderboard's database is unavailable; try again later", config.retryAfterSeconds);
}

// Looks in the cache first, then compares the stored hash with that of the derived secret.
// `result` tells the caller whether false means an unknown user or a database that is down. The
// lock is not held during the query, so a slow database does not block users already cached; two
// threads may then look up the same user, which only repeats work.
bool LeaderboardService::knownUser(const std::string& userId, StoreResult& result) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(usersMutex);
        auto it = verifiedUsers.find(userId);
        if (it != verifiedUsers.end() && now - it->second < kVerifiedFor) {
            result = StoreResult::Ok;
            return true;
        }
    }
    std::string hash;
    result = store.secretHash(userId, hash);
    notePostgres(result != StoreResult::Down);
    if (result != StoreResult::Ok) return false;
    if (!Crypto::equalConstantTime(hash, Crypto::sha256Hex(secretFor(userId)))) {
        // The stored hash is of a secret made under another server key.
        Log::warning("user " + userId + ": the stored secret does not match the server key");
        result = StoreResult::Mismatch;
        return false;
    }
    std::lock_guard<std::mutex> lock(usersMutex);
    // Bounds the memory. Emptying the whole map costs no more than a new lookup for each user who
    // comes back.
    if (verifiedUsers.size() > 200000) verifiedUsers.clear();
    verifiedUsers[userId] = now;
    return true;
}

// Called after a deletion, so that this process stops accepting the user at once and not when the
// cache entry expires.
void LeaderboardService::forgetUser(const std::string& userId) {
    std::lock_guard<std::mutex> lock(usersMutex);
    verifiedUsers.erase(userId);
}

// Returns status 0 and sets userId when the request passes; otherwise the answer is the refusal.
// The order matters: the signature is checked before the database is asked, so forged requests
// cause no queries, and nonces are claimed last, so only a correctly signed request from a known
// user can use one up.
Answer LeaderboardService::authenticate(const std::string& method, const std::string& target, const std::string& body,
                                        const std::string& header, std::string& userId) {
    if (header.empty()) return Answer::error(401, "the request is not signed");
    SignedHeader signedHeader;
    std::string error = RequestDecoder::decodeAuthorization(header, signedHeader);
    if (!error.empty()) return Answer::error(401, error);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int64_t skew = signedHeader.timestamp - now;
    // Tests both directions: with a limit of 300, an offset of 300 seconds passes and 301 is
    // refused, whether early or late.
    if (skew > config.clockSkewSeconds || -skew > config.clockSkewSeconds) {
        return Answer::error(401, "the request's timestamp is more than five minutes off");
    }
    const std::string text =
        RequestDecoder::signingText(method, target, signedHeader, Crypto::sha256Hex(body));
    // The key comes from the id the client claims, and one can be derived for any id. That is why
    // a right signature is not enough and knownUser must still confirm that the user exists.
    const std::string expected = Crypto::hmacSha256Hex(secretFor(signedHeader.userId), text);
    if (!Crypto::equalConstantTime(expected, signedHeader.signature)) {
        return Answer::error(401, "wrong signature");
    }
    StoreResult known;
    if (!knownUser(signedHeader.userId, known)) {
        // Only an unreachable database gives 503. A hash made under another server key is answered
        // like a missing user.
        if (known == StoreResult::Down) return down();
        return Answer::error(401, "unknown user");
    }
    // Redis remembers nonces for every process; this process's cache also holds them, so a
    // replay is refused while Redis is away too.
    const bool freshHere = nonces.claim(signedHeader.userId, signedHeader.nonce);
    // Both claims are made before either is judged, so a nonce already seen here is still recorded
    // in Redis. Any shared result but Seen leaves the decision to the local cache.
    const NonceResult shared = ranks.claimNonce(signedHeader.userId, signedHeader.nonce, 2 * config.clockSkewSeconds);
    if (!freshHere || shared == NonceResult::Seen) return Answer::error(401, "nonce already used");
    userId = signedHeader.userId;
    return Answer{0, {}, 0};
}

// The answer carries the secret that later requests are signed with, while the store receives only
// its SHA-256. The name and score in the answer and in Redis are those the store gave back, not
// those of the request.
Answer LeaderboardService::signUp(const std::string& body) {
    SignUpRequest req;
    const std::string error = RequestDecoder::decodeSignUp(body, req);
    if (!error.empty()) return Answer::error(400, error);
    // 16 random bytes give an id of 32 hex characters; an empty string means the generator failed.
    const std::string userId = Crypto::randomHex(16);
    if (userId.empty()) return Answer::error(500, "cannot make a user id");
    const std::string secret = secretFor(userId);
    std::string storedName;
    int64_t storedScore = 0;
    const StoreResult r =
        store.createUser(userId, req.deviceId, req.name, req.score, Crypto::sha256Hex(secret), storedName, storedScore);
    notePostgres(r != StoreResult::Down);
    if (r == StoreResult::Down) return down();
    if (r == StoreResult::Conflict) return Answer::error(409, "that name is taken");
    if (r != StoreResult::Ok) return Answer::error(500, "the user could not be stored");
    // Reached only after PostgreSQL accepted the user, so a refused sign-up leaves nothing in the
    // set.
    ranks.add(storedName, storedScore);
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    putString(w, "userId", userId);
    putString(w, "name", storedName);
    putInt(w, "score", storedScore);
    putString(w, "secret", secret);
    w.EndObject();
    return Answer::json(201, buffer.GetString());
}

// `userId` is the signer and `name` the user to delete; the store compares them and reports
// Forbidden when they differ.
Answer LeaderboardService::deleteUser(const std::string& userId, const std::string& name) {
    const std::string error = RequestDecoder::checkName(name);
    if (!error.empty()) return Answer::error(400, error);
    std::string storedName;
    const StoreResult r = store.deleteUser(userId, name, storedName);
    notePostgres(r != StoreResult::Down);
    switch (r) {
    case StoreResult::Ok:
        forgetUser(userId);
        // Removes the stored spelling, because the name in the request may differ from it in case.
        ranks.remove(storedName);
        return Answer::json(204, {});
    case StoreResult::NotFound: return Answer::error(404, "no such user");
    case StoreResult::Forbidden: return Answer::error(403, "a user can delete only itself");
    case StoreResult::Down: return down();
    default: return Answer::error(500, "the user could not be deleted");
    }
}

// Asks Redis under the given spelling, then PostgreSQL for the stored spelling and score, then
// Redis under that spelling, and last lets PostgreSQL work out the rank. A name nobody has is
// answered with 200, rank 0 and score 0, unlike around, which gives 404.
Answer LeaderboardService::rank(const std::string& name) {
    const std::string error = RequestDecoder::checkName(name);
    if (!error.empty()) return Answer::error(400, error);
    int64_t rank = 0, score = 0;
    auto fromRedis = ranks.rankOf(name, rank, score);
    // An empty optional means Redis could not answer, and false that the name is not in the set;
    // both lead to PostgreSQL.
    if (!fromRedis || !*fromRedis) {
        // Not in the set under that spelling (names match whatever their case), or no Redis.
        std::string storedName;
        StoreResult r = store.userByName(name, storedName, score);
        notePostgres(r != StoreResult::Down);
        if (r == StoreResult::Down) return down();
        if (r == StoreResult::NotFound) {
            rank = 0;
            score = 0;
        } else if (r != StoreResult::Ok) {
            return Answer::error(500, "the rank could not be read");
        } else {
            // Redis is asked again only when the spelling differs, since the same name would get
            // the same answer.
            auto again = storedName != name ? ranks.rankOf(storedName, rank, score) : std::optional<bool>();
            if (!again || !*again) {
                r = store.rankOf(score, rank);
                if (r == StoreResult::Down) return down();
                if (r != StoreResult::Ok) return Answer::error(500, "the rank could not be read");
            }
        }
    }
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    putInt(w, "rank", rank);
    putInt(w, "score", score);
    w.EndObject();
    return Answer::json(200, buffer.GetString());
}

// The store does the adding and checks the client's total against its own. A mismatch is answered
// with 409 and the stored total, from which the client can correct itself. A submission counted
// before gets the same 200 as a new one, so a client may send it again after a lost answer.
Answer LeaderboardService::submit(const std::string& userId, const std::string& body) {
    ScoreRequest req;
    const std::string error = RequestDecoder::decodeScore(body, req);
    if (!error.empty()) return Answer::error(400, error);
    // The limit itself is allowed: with the default, 27075 passes and 27076 is refused.
    if (req.gained > config.maxGained) {
        return Answer::error(400, "\"gained\" is more than one run can earn (" + std::to_string(config.maxGained) + ")");
    }
    int64_t total = 0;
    std::string name;
    bool repeated = false;
    const StoreResult r = store.submit(userId, req.submissionId, req.gained, req.total, req.first, total, name, repeated);
    notePostgres(r != StoreResult::Down);
    if (r == StoreResult::Down) return down();
    // Possible although the signature passed, because knownUser may have answered from its cache
    // after the user was deleted.
    if (r == StoreResult::NotFound) return Answer::error(401, "unknown user");
    if (r == StoreResult::Mismatch) {
        rapidjson::StringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        putString(w, "error", "the stored total plus \"gained\" is not \"total\"");
        putInt(w, "total", total);
        w.EndObject();
        return Answer::json(409, buffer.GetString());
    }
    if (r != StoreResult::Ok) return Answer::error(500, "the submission could not be stored");
    // A repeat writes the set again too: the first answer may have been lost with a
    // process that died between its commit and its write to Redis.
    ranks.add(name, total);
    if (repeated) Log::write(LogLevel::Debug, "submission " + req.submissionId + " was counted before");
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    putInt(w, "total", total);
    w.EndObject();
    return Answer::json(200, buffer.GetString());
}

// Expects the ranks to be filled in already. No rows give {"rows":[]} and not an error.
Answer LeaderboardService::rowsAnswer(const std::vector<BoardRow>& rows) const {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("rows");
    w.StartArray();
    for (const auto& row : rows) {
        w.StartObject();
        putInt(w, "rank", row.rank);
        putString(w, "name", row.name);
        putInt(w, "score", row.score);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return Answer::json(200, buffer.GetString());
}

// Returns the first rows of the board, from Redis if it can answer and otherwise from PostgreSQL,
// whose rows get their ranks here.
Answer LeaderboardService::top(const std::string& limitText) {
    int limit = 10;
    const std::string error = RequestDecoder::decodeCount(limitText, 1, 100, 10, limit);
    if (!error.empty()) return Answer::error(400, "limit: " + error);
    // An empty result falls through to PostgreSQL, with no error to the client.
    if (auto rows = ranks.top(limit)) return rowsAnswer(*rows);
    std::vector<BoardRow> rows;
    const StoreResult r = store.rows(0, limit, rows);
    notePostgres(r != StoreResult::Down);
    if (r == StoreResult::Down) return down();
    if (r != StoreResult::Ok) return Answer::error(500, "the board could not be read");
    // The page starts at the top of the board, so the first rank is 1 and needs no query.
    rankInOrder(rows, 0, 1);
    return rowsAnswer(rows);
}

// Returns the named user with up to `span` rows on either side. The lookups follow the same order
// as in rank, except that the last step builds the page from PostgreSQL in three queries:
// position, rows and the rank of the first row.
Answer LeaderboardService::around(const std::string& name, const std::string& spanText) {
    std::string error = RequestDecoder::checkName(name);
    if (!error.empty()) return Answer::error(400, error);
    int span = 5;
    error = RequestDecoder::decodeCount(spanText, 0, 50, 5, span);
    if (!error.empty()) return Answer::error(400, "span: " + error);
    std::vector<BoardRow> rows;
    auto fromRedis = ranks.around(name, span, rows);
    if (fromRedis && *fromRedis) return rowsAnswer(rows);
    std::string storedName;
    int64_t total = 0;
    StoreResult r = store.userByName(name, storedName, total);
    notePostgres(r != StoreResult::Down);
    if (r == StoreResult::Down) return down();
    if (r == StoreResult::NotFound) return Answer::error(404, "no such user");
    if (r != StoreResult::Ok) return Answer::error(500, "the board could not be read");
    // Worth trying only when Redis did answer but lacked the given spelling; when it is away, the
    // code goes straight on to PostgreSQL.
    if (fromRedis && storedName != name) {
        auto again = ranks.around(storedName, span, rows);
        if (again && *again) return rowsAnswer(rows);
    }
    int64_t pos = 0, firstRank = 0;
    r = store.position(storedName, total, pos);
    // Positions count from 0. With span 5, position 7 gives from = 2 and 7 + 5 - 2 + 1 = 11 rows;
    // position 2 is cut off at the top, so from = 0 and 2 + 5 - 0 + 1 = 8 rows.
    const int64_t from = pos > span ? pos - span : 0;
    // Each step runs only if the one before succeeded, so `r` keeps the first failure and one pair
    // of checks at the end covers all three.
    if (r == StoreResult::Ok) r = store.rows(from, static_cast<int>(pos + span - from + 1), rows);
    // The page may begin inside a tie, where the first rank is lower than from + 1, so it is asked
    // for by score. With no rows there is no front to read, and rankInOrder then does nothing.
    if (r == StoreResult::Ok && !rows.empty()) r = store.rankOf(rows.front().score, firstRank);
    if (r == StoreResult::Down) return down();
    if (r != StoreResult::Ok) return Answer::error(500, "the board could not be read");
    rankInOrder(rows, from, firstRank);
    return rowsAnswer(rows);
}

} // namespace leaderboard
