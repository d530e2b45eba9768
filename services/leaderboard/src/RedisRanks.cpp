/*
 * Keeps players' totals in a Redis sorted set and answers rank questions from it, sending commands
 * through pipeline() on a connection owned by the calling thread. Writes that fail raise dirty.
 * The watcher thread polls the ready key, deletes it when dirty is raised, and refills the set
 * from the store under a lock key. Reads check readyFlag, then the ready key itself alongside
 * their query, and give nullopt when either is off. Only the watcher raises readyFlag, so start()
 * has to run before they can answer.
 */
#include "RedisRanks.h"

#include "Log.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace leaderboard {
namespace {

using Clock = std::chrono::steady_clock;

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct ThreadContext {
    redisContext* ctx = nullptr;
    Clock::time_point lastFailure{};
    ~ThreadContext() {
        if (ctx) redisFree(ctx);
    }
};
thread_local ThreadContext tRedis;

redisContext* context(const std::string& host, int port) {
    ThreadContext& t = tRedis;
    if (t.ctx && !t.ctx->err) return t.ctx;
    if (t.ctx) {
        redisFree(t.ctx);
        t.ctx = nullptr;
    }
    // After a failure at 0 ms, a call at 100 ms gives up at once and one at 250 ms may connect
    // again. Without this pause, request after request could wait out the connect timeout while
    // Redis is away.
    if (Clock::now() - t.lastFailure < std::chrono::milliseconds(250)) return nullptr;
    timeval connectTimeout{0, 200000};
    redisContext* ctx = redisConnectWithTimeout(host.c_str(), port, connectTimeout);
    if (!ctx || ctx->err) {
        if (ctx) redisFree(ctx);
        t.lastFailure = Clock::now();
        return nullptr;
    }
    timeval commandTimeout{0, 500000};
    redisSetTimeout(ctx, commandTimeout);
    t.ctx = ctx;
    return ctx;
}

// Closes the connection after a failed exchange, because replies still on their way would be taken
// for answers to the next commands.
void dropContext() {
    if (tRedis.ctx) redisFree(tRedis.ctx);
    tRedis.ctx = nullptr;
    tRedis.lastFailure = Clock::now();
}

// Sends the commands as one pipeline and reads every reply; empty when the connection failed.
std::vector<Reply> pipeline(const std::string& host, int port, const std::vector<std::vector<std::string>>& commands) {
    redisContext* ctx = context(host, port);
    if (!ctx) return {};
    for (const auto& cmd : commands) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        // Lengths go along with the pointers, so a name with spaces stays one argument. hiredis
        // copies the bytes when appending, so these vectors may end with the turn.
        for (const auto& a : cmd) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        if (redisAppendCommandArgv(ctx, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
            dropContext();
            return {};
        }
    }
    std::vector<Reply> replies;
    for (size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        // The first call also sends the buffered commands. An error reply from Redis still comes
        // back as REDIS_OK, so callers test the replies with isError.
        if (redisGetReply(ctx, &raw) != REDIS_OK || !raw) {
            dropContext();
            return {};
        }
        replies.emplace_back(static_cast<redisReply*>(raw));
    }
    return replies;
}

bool isError(const Reply& r) { return !r || r->type == REDIS_REPLY_ERROR; }

int64_t replyInt(const redisReply* r) {
    if (r->type == REDIS_REPLY_INTEGER) return r->integer;
    if (r->type == REDIS_REPLY_STRING) return std::strtoll(r->str, nullptr, 10);
    return 0;
}

std::string num(int64_t v) { return std::to_string(v); }

// Rows of a ZREVRANGE ... WITHSCORES that starts at board index `offset`, ranked so that
// ties share a rank: 1 + the number of players with a higher score.
std::vector<BoardRow> rankRows(const redisReply* r, int64_t offset, int64_t firstRank) {
    std::vector<BoardRow> rows;
    for (size_t i = 0; i + 1 < r->elements; i += 2) {
        BoardRow row;
        row.name.assign(r->element[i]->str, r->element[i]->len);
        row.score = replyInt(r->element[i + 1]);
        const int64_t index = offset + static_cast<int64_t>(i / 2);
        // The first row takes firstRank because players tied with it may sit before the page. With
        // offset 10, firstRank 9 and scores 50, 50, 40, the ranks are 9, 9 and 13: the third row
        // has index 12, so twelve players are ahead of it.
        row.rank = rows.empty() ? firstRank : (row.score == rows.back().score ? rows.back().rank : index + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

// The other key names are built from the member key, which has to stay declared before them. The
// store is held by reference and must outlive this object.
RedisRanks::RedisRanks(std::string h, int p, std::string k, PgStore& s)
    : host(std::move(h)), port(p), key(std::move(k)), readyKey(key + ":complete"), lockKey(key + ":rebuilding"),
      noncePrefix(key + ":nonce:"), store(s) {}

RedisRanks::~RedisRanks() { stop(); }

void RedisRanks::start() {
    running = true;
    watcher = std::thread([this] { watch(); });
}

void RedisRanks::stop() {
    running = false;
    if (watcher.joinable()) watcher.join();
}

void RedisRanks::add(const std::string& name, int64_t total) {
    auto r = pipeline(host, port, {{"ZADD", key, "GT", num(total), name}});
    if (r.empty() || isError(r[0])) dirty = true;
}

void RedisRanks::remove(const std::string& name) {
    auto r = pipeline(host, port, {{"ZREM", key, name}});
    if (r.empty() || isError(r[0])) dirty = true;
}

std::optional<int64_t> RedisRanks::higherCount(int64_t score) {
    // The "(" makes the bound exclusive: for 500 only scores above 500 count, so tied players get
    // the same rank.
    auto r = pipeline(host, port, {{"ZCOUNT", key, "(" + num(score), "+inf"}});
    if (r.empty() || isError(r[0])) return std::nullopt;
    return r[0]->integer;
}

std::optional<std::vector<BoardRow>> RedisRanks::top(int limit) {
    if (!readyFlag) return std::nullopt;
    // The stop index is inclusive, so a limit of 10 asks for 0 to 9. The limit must be at least 1,
    // since Redis reads -1 as the last element.
    auto r = pipeline(host, port, {{"EXISTS", readyKey}, {"ZREVRANGE", key, "0", num(limit - 1), "WITHSCORES"}});
    if (r.size() != 2 || isError(r[0]) || isError(r[1]) || r[0]->integer != 1) {
        readyFlag = false;
        return std::nullopt;
    }
    // The first row holds the highest score, so nobody is above it.
    return rankRows(r[1].get(), 0, 1);
}

// Three outcomes: nullopt when Redis cannot answer, false for a name not in the set, true with
// both outputs filled. On nullopt, score may already have been written.
std::optional<bool> RedisRanks::rankOf(const std::string& name, int64_t& rank, int64_t& score) {
    if (!readyFlag) return std::nullopt;
    auto r = pipeline(host, port, {{"EXISTS", readyKey}, {"ZSCORE", key, name}});
    if (r.size() != 2 || isError(r[0]) || isError(r[1]) || r[0]->integer != 1) {
        readyFlag = false;
        return std::nullopt;
    }
    if (r[1]->type == REDIS_REPLY_NIL) return false;
    score = replyInt(r[1].get());
    auto higher = higherCount(score);
    if (!higher) return std::nullopt;
    rank = *higher + 1;
    return true;
}

std::optional<bool> RedisRanks::around(const std::string& name, int span, std::vector<BoardRow>& rows) {
    if (!readyFlag) return std::nullopt;
    auto r = pipeline(host, port, {{"EXISTS", readyKey}, {"ZREVRANK", key, name}});
    if (r.size() != 2 || isError(r[0]) || isError(r[1]) || r[0]->integer != 1) {
        readyFlag = false;
        return std::nullopt;
    }
    if (r[1]->type == REDIS_REPLY_NIL) return false;
    const int64_t index = r[1]->integer;
    // With span 5, index 2 gives 0 to 7 and index 20 gives 15 to 25; Redis cuts a stop index past
    // the end.
    const int64_t from = index > span ? index - span : 0;
    auto page = pipeline(host, port, {{"ZREVRANGE", key, num(from), num(index + span), "WITHSCORES"}});
    if (page.size() != 1 || isError(page[0]) || page[0]->elements < 2) return std::nullopt;
    auto higher = higherCount(replyInt(page[0]->element[1]));
    if (!higher) return std::nullopt;
    rows = rankRows(page[0].get(), from, *higher + 1);
    return true;
}

NonceResult RedisRanks::claimNonce(const std::string& userId, const std::string& nonce, int seconds) {
    // NX makes test and claim one atomic step, so of two simultaneous requests with the same nonce
    // only one gets Fresh. A nil reply means the key was already there.
    auto r = pipeline(host, port, {{"SET", noncePrefix + userId + ":" + nonce, "1", "NX", "EX", num(seconds)}});
    if (r.empty() || isError(r[0])) return NonceResult::Down;
    return r[0]->type == REDIS_REPLY_NIL ? NonceResult::Seen : NonceResult::Fresh;
}

void RedisRanks::watch() {
    while (running) {
        auto r = pipeline(host, port, {{"EXISTS", readyKey}});
        const bool answered = !r.empty() && !isError(r[0]);
        if (answered && !upFlag) Log::info("Redis: reachable at " + host + ":" + std::to_string(port));
        if (!answered && upFlag) Log::warning("Redis: not reachable; ranking from PostgreSQL");
        upFlag = answered;
        if (answered) {
            bool complete = r[0]->integer == 1;
            // The flag is cleared before the rebuild, so a write that fails during it raises the
            // flag again and a later round rebuilds once more. While the ready key is missing, the
            // flag is left as it is.
            if (complete && dirty.exchange(false)) {
                // A write that missed the set while Redis was away: the set is no longer the record's copy.
                pipeline(host, port, {{"DEL", readyKey}});
                complete = false;
            }
            if (!complete) rebuild();
            else readyFlag = true;
        } else {
            readyFlag = false;
        }
        // Sleeping in short slices lets stop() join without waiting out the whole half second.
        for (int i = 0; i < 5 && running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void RedisRanks::rebuild() {
    readyFlag = false;
    // One process rebuilds; the others wait for the key that says it is done.
    auto lock = pipeline(host, port, {{"SET", lockKey, "1", "NX", "EX", "60"}});
    if (lock.empty() || isError(lock[0]) || lock[0]->type == REDIS_REPLY_NIL) return;
    const auto started = Clock::now();
    // Starting from an empty set drops members the store no longer has, which ZADD alone would
    // leave in place.
    bool ok = !pipeline(host, port, {{"DEL", key}}).empty();
    int64_t members = 0;
    ok = ok && store.forEachUser([&](const std::vector<BoardRow>& rows) {
        std::vector<std::vector<std::string>> commands;
        for (size_t i = 0; i < rows.size(); i += 1000) {
            // GT keeps a newer total that add() wrote while these rows were being read.
            std::vector<std::string> cmd{"ZADD", key, "GT"};
            for (size_t k = i; k < rows.size() && k < i + 1000; ++k) {
                cmd.push_back(num(rows[k].score));
                cmd.push_back(rows[k].name);
            }
            commands.push_back(std::move(cmd));
        }
        auto replies = pipeline(host, port, commands);
        if (replies.size() != commands.size()) ok = false;
        for (auto& reply : replies) {
            if (isError(reply)) ok = false;
        }
        members += static_cast<int64_t>(rows.size());
    });
    // The ready key comes after the rows, because other processes take its presence to mean the
    // set is full.
    if (ok) ok = !pipeline(host, port, {{"SET", readyKey, "1"}}).empty();
    pipeline(host, port, {{"DEL", lockKey}});
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    if (ok) {
        ++rebuildCount;
        readyFlag = true;
        Log::info("Redis: ranks rebuilt from PostgreSQL (" + std::to_string(members) + " players, " +
                  std::to_string(ms) + " ms)");
    } else {
        Log::warning("Redis: rebuilding the ranks failed; trying again");
    }
}

} // namespace leaderboard
