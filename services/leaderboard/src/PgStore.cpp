/*
 * Runs the leaderboard's SQL over one libpq connection per thread. Each PgStore method passes its
 * text parameters to run, which borrows the thread's connection, executes the statement and turns
 * the outcome into a StoreResult; the method then reads the rows. A lost connection is closed and
 * reported as Down, and a later call opens a new one. migrate has to succeed before the other
 * methods can rely on the tables and on submit_score.
 */
#include "PgStore.h"

#include "Log.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace leaderboard {
namespace {

using Clock = std::chrono::steady_clock;

// Each migration runs once, in order, in its own transaction.
const char* const kMigrations[] = {
    // 1: users, their totals and the ledger.
    "CREATE TABLE users ("
    "  id text PRIMARY KEY,"
    "  device_id text NOT NULL,"
    "  name text NOT NULL,"
    "  total bigint NOT NULL CHECK (total >= 0),"
    "  secret_hash text NOT NULL,"
    "  created_at timestamptz NOT NULL DEFAULT now(),"
    "  updated_at timestamptz NOT NULL DEFAULT now());"
    "CREATE UNIQUE INDEX users_name_key ON users (lower(name));"
    "CREATE INDEX users_board ON users (total DESC, name COLLATE \"C\" DESC);"
    "CREATE TABLE ledger ("
    "  user_id text NOT NULL REFERENCES users (id) ON DELETE CASCADE,"
    "  submission_id text NOT NULL,"
    "  gained bigint NOT NULL,"
    "  total_after bigint NOT NULL,"
    "  first boolean NOT NULL,"
    "  created_at timestamptz NOT NULL DEFAULT now(),"
    "  PRIMARY KEY (user_id, submission_id));",
    // 2: a submission in one round trip: the user's row is locked first, so two
    // submissions of one user (or the same one twice) are counted one after the other.
    "CREATE FUNCTION submit_score(p_user text, p_submission text, p_gained bigint, p_total bigint, p_first boolean)"
    " RETURNS TABLE (outcome text, answer bigint, player text) LANGUAGE plpgsql AS $$"
    " DECLARE cur bigint; who text; prior bigint;"
    " BEGIN"
    "  SELECT u.total, u.name INTO cur, who FROM users u WHERE u.id = p_user FOR UPDATE;"
    "  IF NOT FOUND THEN RETURN QUERY SELECT 'nouser'::text, 0::bigint, ''::text; RETURN; END IF;"
    "  SELECT l.total_after INTO prior FROM ledger l WHERE l.user_id = p_user AND l.submission_id = p_submission;"
    "  IF FOUND THEN RETURN QUERY SELECT 'repeat'::text, prior, who; RETURN; END IF;"
    "  IF cur + p_gained <> p_total THEN RETURN QUERY SELECT 'mismatch'::text, cur, who; RETURN; END IF;"
    "  UPDATE users SET total = p_total, updated_at = now() WHERE id = p_user;"
    "  INSERT INTO ledger (user_id, submission_id, gained, total_after, first)"
    "   VALUES (p_user, p_submission, p_gained, p_total, p_first);"
    "  RETURN QUERY SELECT 'counted'::text, p_total, who;"
    " END $$;",
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Owned by a single thread, so it needs no lock; the destructor closes the connection when the
// thread ends.
struct ThreadConnection {
    PGconn* conn = nullptr;
    std::string conninfo;
    Clock::time_point lastFailure{};
    ~ThreadConnection() {
        if (conn) PQfinish(conn);
    }
};

thread_local ThreadConnection tConnection;

// Returns the thread's open connection, or opens one if there is none, it has gone bad, or the
// conninfo differs. Null means the server could not be reached or the pause after a failure is
// still running. The pointer stays owned by tConnection, so callers must not finish it.
PGconn* connection(const std::string& conninfo) {
    ThreadConnection& t = tConnection;
    if (t.conn && PQstatus(t.conn) == CONNECTION_OK && t.conninfo == conninfo) return t.conn;
    if (t.conn) {
        PQfinish(t.conn);
        t.conn = nullptr;
    }
    // While the server is away, one attempt a quarter second per thread keeps answers fast.
    if (Clock::now() - t.lastFailure < std::chrono::milliseconds(250)) return nullptr;
    // The last argument of PQconnectdbParams lets dbname hold a whole connection string. Later
    // keys override what that string sets, so the two-second timeout and the application name win.
    const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
    const char* values[] = {conninfo.c_str(), "2", "ridgehaul-leaderboard", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        // A failed attempt still returns an object that must be finished, and its message has to
        // be read before that.
        Log::warning(std::string("PostgreSQL: cannot connect: ") + PQerrorMessage(conn));
        PQfinish(conn);
        t.lastFailure = Clock::now();
        return nullptr;
    }
    t.conn = conn;
    t.conninfo = conninfo;
    return conn;
}

struct Query {
    Result result;
    StoreResult status = StoreResult::Ok;
};

// Sends one statement on this thread's connection and classifies the result. Nothing is retried
// here: after Down the caller decides, and a write may or may not have taken effect if the
// connection broke while waiting for the answer.
Query run(const std::string& conninfo, const char* sql, std::initializer_list<std::string> params) {
    Query q;
    PGconn* conn = connection(conninfo);
    if (!conn) {
        q.status = StoreResult::Down;
        return q;
    }
    // These pointers refer to the strings in params, which live until the call returns.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p.c_str());
    // Without parameters (the migrations, which hold several statements) the simple protocol.
    q.result.reset(values.empty() ? PQexec(conn, sql)
                                  : PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                                 nullptr, nullptr, 0));
    const ExecStatusType st = q.result ? PQresultStatus(q.result.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return q;
    const char* state = q.result ? PQresultErrorField(q.result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    // SQLSTATE class 08 covers connection errors and 57P server shutdown states such as 57P01.
    // Either one drops the connection even if libpq still reports it as good.
    if (PQstatus(conn) != CONNECTION_OK || sqlState.rfind("08", 0) == 0 || sqlState.rfind("57P", 0) == 0) {
        Log::warning(std::string("PostgreSQL: connection lost: ") + PQerrorMessage(conn));
        tConnection.lastFailure = Clock::now();
        PQfinish(tConnection.conn);
        // Cleared so that connection() does not touch the finished handle; the next call after the
        // pause reconnects.
        tConnection.conn = nullptr;
        q.status = StoreResult::Down;
    } else if (sqlState == "23505") {
        q.status = StoreResult::Conflict;
    } else {
        Log::error(std::string("PostgreSQL: ") + PQerrorMessage(conn));
        q.status = StoreResult::Failed;
    }
    return q;
}

int64_t asInt(const Result& r, int row, int col) { return std::strtoll(PQgetvalue(r.get(), row, col), nullptr, 10); }
// Uses the reported length rather than searching for the terminator.
std::string asText(const Result& r, int row, int col) {
    return std::string(PQgetvalue(r.get(), row, col), PQgetlength(r.get(), row, col));
}

} // namespace

PgStore::PgStore(std::string info) : conninfo(std::move(info)) {}

bool PgStore::ping() { return run(conninfo, "SELECT 1", {}).status == StoreResult::Ok; }

// Brings the schema up to the last entry of kMigrations and fills error on failure. The advisory
// lock belongs to the session, so all steps rely on staying on this thread's connection.
bool PgStore::migrate(std::string& error) {
    auto step = [&](const char* sql, std::initializer_list<std::string> params) {
        Query q = run(conninfo, sql, params);
        if (q.status != StoreResult::Ok) {
            // run clears the connection when it is lost, so a null here means there is no server
            // message to fetch.
            PGconn* conn = tConnection.conn;
            error = conn ? PQerrorMessage(conn) : "PostgreSQL is not reachable";
        }
        return q;
    };
    if (step("SELECT pg_advisory_lock(7240635)", {}).status != StoreResult::Ok) return false;
    bool ok = step("CREATE TABLE IF NOT EXISTS schema_migrations (version int PRIMARY KEY,"
                   " applied_at timestamptz NOT NULL DEFAULT now())", {})
                  .status == StoreResult::Ok;
    int64_t applied = 0;
    if (ok) {
        // An empty table has no maximum; coalesce turns that into version 0, so all migrations
        // run.
        Query q = step("SELECT coalesce(max(version), 0) FROM schema_migrations", {});
        ok = q.status == StoreResult::Ok;
        if (ok) applied = asInt(q.result, 0, 0);
    }
    const int64_t known = static_cast<int64_t>(sizeof kMigrations / sizeof kMigrations[0]);
    if (ok && applied > known) {
        error = "the database is at schema version " + std::to_string(applied) + ", newer than this program's " +
                std::to_string(known);
        ok = false;
    }
    // Versions start at 1 and the array at 0: with applied at 1 and known at 2, just
    // kMigrations[1] runs. The first failure ends the loop.
    for (int64_t v = applied + 1; ok && v <= known; ++v) {
        // The version row commits together with the schema change, so a failure leaves neither and
        // the next start tries that version again.
        ok = step("BEGIN", {}).status == StoreResult::Ok && step(kMigrations[v - 1], {}).status == StoreResult::Ok &&
             step("INSERT INTO schema_migrations (version) VALUES ($1)", {std::to_string(v)}).status ==
                 StoreResult::Ok &&
             step("COMMIT", {}).status == StoreResult::Ok;
        if (ok) {
            Log::info("PostgreSQL: schema migrated to version " + std::to_string(v));
        } else {
            // Called through run and not step, so the error text of the failed step is kept. The
            // rollback must come before the unlock, because PostgreSQL refuses other commands in
            // an aborted transaction.
            run(conninfo, "ROLLBACK", {});
        }
    }
    run(conninfo, "SELECT pg_advisory_unlock(7240635)", {});
    return ok;
}

StoreResult PgStore::createUser(const std::string& userId, const std::string& deviceId, const std::string& name,
                                int64_t score, const std::string& hash, std::string& storedName,
                                int64_t& storedScore) {
    Query q = run(conninfo,
                  "INSERT INTO users (id, device_id, name, total, secret_hash) VALUES ($1, $2, $3, $4, $5)"
                  " ON CONFLICT DO NOTHING RETURNING name, total",
                  {userId, deviceId, name, std::to_string(score), hash});
    if (q.status != StoreResult::Ok) return q.status;
    // DO NOTHING covers both the primary key and the unique index on lower(name), so no returned
    // row means the id or the name, in any letter case, is taken.
    if (PQntuples(q.result.get()) == 0) return StoreResult::Conflict;
    storedName = asText(q.result, 0, 0);
    storedScore = asInt(q.result, 0, 1);
    return StoreResult::Ok;
}

StoreResult PgStore::secretHash(const std::string& userId, std::string& hash) {
    Query q = run(conninfo, "SELECT secret_hash FROM users WHERE id = $1", {userId});
    if (q.status != StoreResult::Ok) return q.status;
    if (PQntuples(q.result.get()) == 0) return StoreResult::NotFound;
    hash = asText(q.result, 0, 0);
    return StoreResult::Ok;
}

// Looks the name up first so that a missing user and someone else's name give different answers.
// The DELETE then goes by id, and the user's ledger rows go with it through ON DELETE CASCADE.
StoreResult PgStore::deleteUser(const std::string& userId, const std::string& name, std::string& storedName) {
    Query q = run(conninfo, "SELECT id, name FROM users WHERE lower(name) = lower($1)", {name});
    if (q.status != StoreResult::Ok) return q.status;
    if (PQntuples(q.result.get()) == 0) return StoreResult::NotFound;
    if (asText(q.result, 0, 0) != userId) return StoreResult::Forbidden;
    storedName = asText(q.result, 0, 1);
    Query d = run(conninfo, "DELETE FROM users WHERE id = $1", {userId});
    return d.status;
}

// With 100 stored, gained 30 and total 130 is counted and answers 130. Sending the same submission
// id again answers 130 with repeated set, even if the total has grown since. A new id with gained
// 30 and total 140 gives Mismatch and answers 100.
StoreResult PgStore::submit(const std::string& userId, const std::string& submissionId, int64_t gained, int64_t total,
                            bool first, int64_t& answerTotal, std::string& name, bool& repeated) {
    Query q = run(conninfo, "SELECT outcome, answer, player FROM submit_score($1, $2, $3, $4, $5)",
                  {userId, submissionId, std::to_string(gained), std::to_string(total), first ? "true" : "false"});
    if (q.status != StoreResult::Ok) return q.status;
    // submit_score returns exactly one row on each of its paths, so row 0 can be read without a
    // count.
    const std::string outcome = asText(q.result, 0, 0);
    answerTotal = asInt(q.result, 0, 1);
    name = asText(q.result, 0, 2);
    repeated = outcome == "repeat";
    if (outcome == "nouser") return StoreResult::NotFound;
    if (outcome == "mismatch") return StoreResult::Mismatch;
    return StoreResult::Ok;
}

StoreResult PgStore::userByName(const std::string& name, std::string& storedName, int64_t& total) {
    Query q = run(conninfo, "SELECT name, total FROM users WHERE lower(name) = lower($1)", {name});
    if (q.status != StoreResult::Ok) return q.status;
    if (PQntuples(q.result.get()) == 0) return StoreResult::NotFound;
    storedName = asText(q.result, 0, 0);
    total = asInt(q.result, 0, 1);
    return StoreResult::Ok;
}

// Equal totals share a rank: among 90, 70, 70 and 50, both 70s are 2 and 50 is 4.
StoreResult PgStore::rankOf(int64_t total, int64_t& rank) {
    Query q = run(conninfo, "SELECT count(*) + 1 FROM users WHERE total > $1", {std::to_string(total)});
    if (q.status != StoreResult::Ok) return q.status;
    rank = asInt(q.result, 0, 0);
    return StoreResult::Ok;
}

StoreResult PgStore::rows(int64_t offset, int limit, std::vector<BoardRow>& out) {
    Query q = run(conninfo,
                  "SELECT name, total FROM users ORDER BY total DESC, name COLLATE \"C\" DESC OFFSET $1 LIMIT $2",
                  {std::to_string(offset), std::to_string(limit)});
    if (q.status != StoreResult::Ok) return q.status;
    out.clear();
    // The rank stays 0 here; the query yields order, not ranks.
    for (int i = 0; i < PQntuples(q.result.get()); ++i) out.push_back({0, asText(q.result, i, 0), asInt(q.result, i, 1)});
    return StoreResult::Ok;
}

// Counts the rows ahead, so the index starts at 0 and is unique even among ties. With 90 on top
// and "amy" and "bob" both at 70, bob is 1 and amy is 2. The comparison must mirror the ORDER BY
// in rows, or offsets built from it would point at the wrong row.
StoreResult PgStore::position(const std::string& name, int64_t total, int64_t& pos) {
    Query q = run(conninfo,
                  "SELECT count(*) FROM users WHERE total > $2 OR (total = $2 AND name COLLATE \"C\" > $1)",
                  {name, std::to_string(total)});
    if (q.status != StoreResult::Ok) return q.status;
    pos = asInt(q.result, 0, 0);
    return StoreResult::Ok;
}

StoreResult PgStore::userCount(int64_t& count) {
    Query q = run(conninfo, "SELECT count(*) FROM users", {});
    if (q.status != StoreResult::Ok) return q.status;
    count = asInt(q.result, 0, 0);
    return StoreResult::Ok;
}

// Returns true once a query finds no more rows and false if one fails, when earlier batches have
// already been delivered. Each page is a separate query, so changes made during the walk may or
// may not be seen.
bool PgStore::forEachUser(const std::function<void(const std::vector<BoardRow>&)>& batch) {
    // Keyset pagination on the primary key: no long transaction, no cursor state.
    std::string after;
    std::vector<BoardRow> rows;
    for (;;) {
        Query q = run(conninfo, "SELECT id, name, total FROM users WHERE id > $1 ORDER BY id LIMIT 20000", {after});
        if (q.status != StoreResult::Ok) return false;
        const int n = PQntuples(q.result.get());
        if (n == 0) return true;
        rows.clear();
        for (int i = 0; i < n; ++i) rows.push_back({0, asText(q.result, i, 1), asInt(q.result, i, 2)});
        // The last id becomes the lower bound of the next page: 45,000 users come as 20,000,
        // 20,000 and 5,000, then an empty page ends the loop.
        after = asText(q.result, n - 1, 0);
        // The vector is reused for the next page, so the callback must copy whatever it wants to
        // keep.
        batch(rows);
    }
}

} // namespace leaderboard
