/*
 * Starts a script as a child process, takes the service address and folder from the first two
 * lines it prints, and stops it when the object goes. The constructor waits for both lines through
 * readLine() and leaves both values empty unless both arrived. step() and query() then run further
 * commands to their end against that folder, while output() goes on reading the same pipe from
 * where readLine() stopped.
 */
#include "LocalStack.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

LocalStack::LocalStack(const std::string& script, const std::string& build) : script_(script) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made as descriptor 1 lacks the
    // flag and survives.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A group of its own, so nothing it starts is left behind if it must be killed.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Zero makes the child lead a group whose id is its own pid, which the destructor's kill of
    // -pid_ relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> argv{const_cast<char*>("bash"), const_cast<char*>(script.c_str()),
                            const_cast<char*>("--build"), const_cast<char*>(build.c_str()),
                            const_cast<char*>("--no-game"), nullptr};
    const int failed = posix_spawnp(&pid_, "bash", &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    // With the write end closed here, a read sees end of file once the writers are gone.
    out_ = pipeFds[0];
    if (failed != 0) {
        // The pid is unspecified after a failed spawn; -1 keeps the destructor from signalling it.
        pid_ = -1;
        error_ = "cannot start " + script;
        return;
    }
    // PostgreSQL's first start makes its cluster: give it a while.
    url_ = readLine(180);
    if (!url_.empty()) folder_ = readLine(10);
    if (folder_.empty()) {
        url_.clear();
        if (error_.empty()) error_ = script + " printed no address and folder in time";
    }
}

// Takes one byte at a time so that nothing past the newline is consumed. A timeout gives "" and
// loses a partial line.
std::string LocalStack::readLine(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string line;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{out_, POLLIN, 0};
        // Short waits let the deadline be checked; a closed pipe also wakes poll, and the read
        // then returns 0.
        if (::poll(&p, 1, 200) <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(out_, &c, 1);
        if (n <= 0) {
            error_ = script_ + " ended early";
            return "";
        }
        if (c == '\n') return line;
        line += c;
    }
    return "";
}

namespace {

// Runs argv to its end; its standard output, and whether it exited 0.
bool runToEnd(std::vector<std::string> args, std::string& out) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // Output is drained before waiting, since a child blocked on a full pipe would never exit.
    char buffer[4096];
    ssize_t n = 0;
    while (failed == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    if (failed != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool LocalStack::step(const std::string& step) {
    if (folder_.empty()) return false;
    // "a/run-local.sh" gives "a/stack.sh"; without a slash, npos + 1 is 0 and the name stands
    // alone.
    const std::string stack = script_.substr(0, script_.find_last_of('/') + 1) + "stack.sh";
    std::string out;
    return runToEnd({"bash", stack, folder_, step}, out);
}

long long LocalStack::query(const std::string& sql) {
    std::string env;
    // The folder arrives as $0, so its characters are not parsed as shell code.
    if (!runToEnd({"bash", "-c", "grep '^PG_PORT=' \"$0/env\" | cut -d= -f2", folder_}, env)) return -1;
    const std::string port = env.substr(0, env.find('\n'));
    // -tA prints the bare value, without headers or padding, for stoll to read.
    std::vector<std::string> psql = {"psql", "-h", "127.0.0.1", "-p", port, "-U", "postgres", "-tAc", sql, "leaderboard"};
    if (::geteuid() == 0) psql.insert(psql.begin(), {"runuser", "-u", "postgres", "--"});
    std::string out;
    if (!runToEnd(psql, out)) return -1;
    try {
        // Throws on empty or non-numeric output, which becomes -1.
        return std::stoll(out);
    } catch (...) {
        return -1;
    }
}

std::string LocalStack::output() {
    char buffer[4096];
    while (out_ >= 0) {
        pollfd p{out_, POLLIN, 0};
        // A zero timeout takes only what is already there; rest_ accumulates over calls.
        if (::poll(&p, 1, 0) <= 0) break;
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) break;
        rest_.append(buffer, static_cast<std::size_t>(n));
    }
    return rest_;
}

LocalStack::~LocalStack() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The script gets 60 seconds to stop its own children; after that the whole group is
        // killed and the script reaped.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (out_ >= 0) ::close(out_);
}
