/*
 * Computes every bench player from its number alone and loads them all into PostgreSQL and then
 * Redis. Id, name, score and secret are pure functions, so the load generator can recompute a
 * player without asking either store. Seeding replaces what was there: the users table is
 * truncated and refilled by one COPY, then the sorted set is deleted and rebuilt through a
 * pipeline. Redis is touched only once PostgreSQL has succeeded.
 */
#include "BenchSeeder.h"

#include "Crypto.h"

#include <hiredis/hiredis.h>
#include <libpq-fe.h>

#include <cstdio>
#include <vector>

namespace {
// Scrambles the bits so that neighbouring player numbers give unrelated scores; the unsigned
// overflow is part of the mixing.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

std::string BenchSeeder::userIdOf(int64_t i) {
    // Eight fixed characters, 24 hex digits and the terminator make 33; player 255 ends in "ff".
    char id[33];
    std::snprintf(id, sizeof id, "b0000000%024llx", static_cast<unsigned long long>(i));
    return id;
}

std::string BenchSeeder::nameOf(int64_t i) { return "bench" + std::to_string(i); }

int64_t BenchSeeder::scoreOf(int64_t i, uint64_t seed) {
    // Most players low, a long tail high, as experience totals are.
    const uint64_t r = mix(static_cast<uint64_t>(i) ^ (seed << 32));
    // The top 53 bits over 2^53 give an exact double in [0, 1). Cubing pulls it down: 0.5 becomes
    // 250000 points and 0.1 becomes 2000.
    const double u = static_cast<double>(r >> 11) / 9007199254740992.0;
    return static_cast<int64_t>(u * u * u * 2000000.0);
}

std::string BenchSeeder::secretOf(const std::string& serverKey, const std::string& userId) {
    return leaderboard::Crypto::hmacSha256Hex(serverKey, "ridgehaul-leaderboard user secret\n" + userId);
}

bool BenchSeeder::seed(const std::string& conninfo, const std::string& redisHost, int redisPort,
                       const std::string& redisKey, const std::string& serverKey, int64_t players, uint64_t seed,
                       std::string& error) {
    PGconn* pg = PQconnectdb(conninfo.c_str());
    if (PQstatus(pg) != CONNECTION_OK) {
        error = PQerrorMessage(pg);
        PQfinish(pg);
        return false;
    }
    auto exec = [&](const char* sql) {
        PGresult* r = PQexec(pg, sql);
        const ExecStatusType st = PQresultStatus(r);
        // COPY ... FROM STDIN answers PGRES_COPY_IN, which means the server is now waiting for
        // rows.
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_COPY_IN;
        if (!ok) error = PQerrorMessage(pg);
        PQclear(r);
        return ok;
    };
    bool ok = exec("TRUNCATE users CASCADE") && exec("COPY users (id, device_id, name, total, secret_hash) FROM STDIN");
    std::string buffer;
    for (int64_t i = 0; ok && i < players; ++i) {
        const std::string id = userIdOf(i);
        // Tabs and newlines delimit the COPY text; the values are only letters and digits, so
        // nothing needs escaping. The table gets the secret's hash, not the secret.
        buffer += id + "\tbench\t" + nameOf(i) + "\t" + std::to_string(scoreOf(i, seed)) + "\t" +
                  leaderboard::Crypto::sha256Hex(secretOf(serverKey, id)) + "\n";
        // Sends about a megabyte at a time, and the last player flushes the remainder.
        if (buffer.size() > (1 << 20) || i + 1 == players) {
            ok = PQputCopyData(pg, buffer.data(), static_cast<int>(buffer.size())) == 1;
            buffer.clear();
        }
    }
    if (ok) ok = PQputCopyEnd(pg, nullptr) == 1;
    if (ok) {
        // The server reports on the copied rows only after the end marker, so a rejected row shows
        // up here.
        PGresult* r = PQgetResult(pg);
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) error = PQerrorMessage(pg);
        PQclear(r);
    }
    ok = ok && exec("ANALYZE users");
    PQfinish(pg);
    if (!ok) return false;

    redisContext* redis = redisConnect(redisHost.c_str(), redisPort);
    if (!redis || redis->err) {
        error = "cannot reach Redis";
        if (redis) redisFree(redis);
        return false;
    }
    const std::string complete = redisKey + ":complete";
    std::vector<std::string> args;
    int pending = 0;
    auto send = [&](const std::vector<std::string>& a) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& s : a) {
            argv.push_back(s.data());
            lengths.push_back(s.size());
        }
        // Only queues the command in hiredis's output buffer; each one queued owes a reply, which
        // `pending` counts.
        redisAppendCommandArgv(redis, static_cast<int>(argv.size()), argv.data(), lengths.data());
        ++pending;
    };
    send({"DEL", redisKey, complete});
    for (int64_t i = 0; i < players; i += 1000) {
        args = {"ZADD", redisKey};
        for (int64_t k = i; k < players && k < i + 1000; ++k) {
            args.push_back(std::to_string(scoreOf(k, seed)));
            args.push_back(nameOf(k));
        }
        send(args);
    }
    // Queued last, as Redis runs one connection's commands in order: the mark removed by the DEL
    // returns only after the ZADDs have run.
    send({"SET", complete, "1"});
    // A million players make 1000 ZADDs plus the DEL and the SET, so 1002 replies. The first read
    // also sends what is still buffered.
    for (; pending > 0 && ok; --pending) {
        void* reply = nullptr;
        if (redisGetReply(redis, &reply) != REDIS_OK) {
            error = "Redis: lost the connection while seeding";
            ok = false;
        }
        if (reply) {
            if (static_cast<redisReply*>(reply)->type == REDIS_REPLY_ERROR) {
                error = static_cast<redisReply*>(reply)->str;
                ok = false;
            }
            freeReplyObject(reply);
        }
    }
    redisFree(redis);
    return ok;
}
