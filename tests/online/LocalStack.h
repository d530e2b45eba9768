#pragma once
#include <string>
#include <sys/types.h>

// The real leaderboard service with its PostgreSQL and Redis, on loopback in a
// temporary folder, as tools/leaderboard/run-local.sh --no-game starts them; the
// script's first line is the service's address. Stopped (SIGTERM to the script,
// which stops what it started) when this goes.
class LocalStack {
public:
    explicit LocalStack(const std::string& script);
    ~LocalStack();
    LocalStack(const LocalStack&) = delete;
    LocalStack& operator=(const LocalStack&) = delete;

    // "" when the stack did not come up (see error()).
    const std::string& url() const { return url_; }
    const std::string& error() const { return error_; }
    // Everything the script printed after its first line, so far.
    std::string output();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string url_, error_, rest_;
};
