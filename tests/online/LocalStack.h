#pragma once
#include <string>
#include <sys/types.h>

// The real leaderboard service with its PostgreSQL and Redis, on loopback in a
// temporary folder, as tools/leaderboard/run-local.sh --no-game starts them from the
// build folder `build`; the script's first line is the service's address, its second
// the stack's folder. Stopped (SIGTERM to the script, which stops what it started)
// when this goes.
class LocalStack {
public:
    LocalStack(const std::string& script, const std::string& build);
    ~LocalStack();
    LocalStack(const LocalStack&) = delete;
    LocalStack& operator=(const LocalStack&) = delete;

    // "" when the stack did not come up (see error()).
    const std::string& url() const { return url_; }
    const std::string& error() const { return error_; }
    const std::string& folder() const { return folder_; }
    // Runs one step of the stack's tools/leaderboard/stack.sh on it ("pg-stop",
    // "pg-start", ...); true when it succeeded.
    bool step(const std::string& step);
    // The one number a query of the stack's database gives (as its own system user), or -1.
    long long query(const std::string& sql);
    // Everything the script printed after its first line, so far.
    std::string output();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string readLine(int seconds);

    std::string script_;
    std::string url_, folder_, error_, rest_;
};
