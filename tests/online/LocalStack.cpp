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

LocalStack::LocalStack(const std::string& script) {
    int pipeFds[2];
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
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> argv{const_cast<char*>("bash"), const_cast<char*>(script.c_str()),
                            const_cast<char*>("--no-game"), nullptr};
    const int failed = posix_spawnp(&pid_, "bash", &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    if (failed != 0) {
        pid_ = -1;
        error_ = "cannot start " + script;
        return;
    }
    // PostgreSQL's first start makes its cluster: give it a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    std::string line;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(out_, &c, 1);
        if (n <= 0) {
            error_ = script + " ended before printing the address";
            return;
        }
        if (c == '\n') {
            url_ = line;
            return;
        }
        line += c;
    }
    error_ = script + " printed no address in 180 s";
}

std::string LocalStack::output() {
    char buffer[4096];
    while (out_ >= 0) {
        pollfd p{out_, POLLIN, 0};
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
