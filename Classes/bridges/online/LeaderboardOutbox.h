#pragma once
#include <cstddef>
#include <deque>
#include <string>

// Score submissions the service has not taken yet, oldest first, kept in one
// file in the writable folder so they survive a quit or a crash. Each has the
// id it was made with; sending it again under the same id counts it once.
class LeaderboardOutbox {
public:
    struct Submission {
        std::string id;    // the submission id the service deduplicates by
        std::string name;  // the leaderboard name it was earned under
        int gained = 0;
        int total = 0;
        bool first = false;
    };

    static constexpr const char* kFile = "leaderboard-outbox.json";

    // Reads `path`; a damaged file is set aside (and logged) and the outbox starts empty.
    explicit LeaderboardOutbox(std::string path);

    // Appends and writes the file; false (with `error`) when the file could not be
    // written: the submission is still held for this run.
    bool add(Submission submission, std::string* error = nullptr);
    // Removes the submission with `id` (when there) and writes the file.
    bool remove(const std::string& id, std::string* error = nullptr);

    bool empty() const { return pending_.empty(); }
    std::size_t size() const { return pending_.size(); }
    const Submission& front() const { return pending_.front(); }
    const std::deque<Submission>& pending() const { return pending_; }
    const std::string& path() const { return path_; }

private:
    void load();
    bool save(std::string* error) const;

    std::string path_;
    std::deque<Submission> pending_;
};
