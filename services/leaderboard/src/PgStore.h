#pragma once
// PostgreSQL, the record: users, totals and the ledger of counted submissions. One
// connection per worker thread; every value goes to the server as a bound parameter.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace leaderboard {

struct BoardRow {
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
};

enum class StoreResult { Ok, NotFound, Conflict, Forbidden, Mismatch, Down, Failed };

class PgStore {
public:
    explicit PgStore(std::string conninfo);

    // Runs the versioned migrations not yet applied, under an advisory lock so several
    // processes starting at once apply each one once.
    bool migrate(std::string& error);
    bool ping();

    StoreResult createUser(const std::string& userId, const std::string& deviceId, const std::string& name,
                           int64_t score, const std::string& secretHash, std::string& storedName, int64_t& storedScore);
    StoreResult secretHash(const std::string& userId, std::string& hash);
    // Deletes the user called `name` when it is `userId`'s own; Forbidden when it is another's.
    StoreResult deleteUser(const std::string& userId, const std::string& name, std::string& storedName);
    // Counts a submission once: Ok with the new total, Ok with the stored answer for a
    // submission id already counted, Mismatch with the stored total when the sum is wrong.
    StoreResult submit(const std::string& userId, const std::string& submissionId, int64_t gained, int64_t total,
                       bool first, int64_t& answerTotal, std::string& name, bool& repeated);
    StoreResult userByName(const std::string& name, std::string& storedName, int64_t& total);
    StoreResult rankOf(int64_t total, int64_t& rank);
    // Rows in board order (score descending, then name bytes descending, as Redis lists them).
    StoreResult rows(int64_t offset, int limit, std::vector<BoardRow>& out);
    // Index of `name` in that order.
    StoreResult position(const std::string& name, int64_t total, int64_t& pos);
    StoreResult userCount(int64_t& count);
    // Streams every (name, total) in batches, for rebuilding the ranks.
    bool forEachUser(const std::function<void(const std::vector<BoardRow>&)>& batch);

private:
    std::string conninfo;
};

} // namespace leaderboard
