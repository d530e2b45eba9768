/*
 * Runs tasks in forked child processes, up to jobs_ at a time, and gathers each one's text through
 * a pipe of its own. A child sends a status byte and its text, then exits; the parent polls the
 * pipes, appends what arrives and takes end of file as the sign that the child is through. It then
 * reaps the child and calls `done` in the parent, in the order runs end rather than the order they
 * started. Each freed place is filled on the next turn of the loop.
 */
#include "ProcessPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// The parent's record of one running child: `fd` is the read end of its pipe, and `text` holds the
// status byte in front until finish() strips it.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::size_t index = 0;
    std::string text;
};

// A pipe may take only part of a long text at once, so this goes on from where the last write
// stopped.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void runChild(const ProcessPool::Task& task, std::size_t index, int fd, bool quiet) {
    if (quiet) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    std::string text;
    const bool ok = task(index, text);
    // The status byte first, then the text.
    const bool sent = writeAll(fd, std::string(ok ? "+" : "-") + text);
    close(fd);
    // No exit handlers: they belong to the parent's copy of the process.
    _exit(ok && sent ? 0 : 1);
}

// Success needs both the "+" and a clean exit with 0, so a child that dies after sending its text
// still counts as failed. For example, "-no truck" with exit status 1 calls done with false and
// "no truck"; a child that sent nothing gets a reason made from its wait status.
bool finish(Child& child, const ProcessPool::Done& done) {
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(child.fd);
    bool ok = !child.text.empty() && child.text[0] == '+' && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::string text = child.text.empty() ? std::string() : child.text.substr(1);
    if (!ok && text.empty()) {
        char why[96];
        if (WIFSIGNALED(status))
            std::snprintf(why, sizeof why, "the run's process died of signal %d", WTERMSIG(status));
        else
            std::snprintf(why, sizeof why, "the run's process exited with status %d", WEXITSTATUS(status));
        text = why;
    }
    done(child.index, ok, text);
    return ok;
}
} // namespace

bool ProcessPool::run(std::size_t count, const Task& task, const Done& done, std::string& error) {
    std::vector<Child> running;
    std::size_t next = 0;
    bool spawnFailed = false;
    std::fflush(nullptr);  // nothing buffered is written twice by a child
    const pid_t parent = getpid();
    while (next < count || !running.empty()) {
        while (!spawnFailed && next < count && static_cast<int>(running.size()) < jobs_) {
            int fds[2];
            if (pipe(fds) != 0) {
                error = std::string("no pipe for a run: ") + std::strerror(errno);
                spawnFailed = true;
                break;
            }
            const pid_t pid = fork();
            if (pid < 0) {
                error = std::string("no process for a run: ") + std::strerror(errno);
                close(fds[0]);
                close(fds[1]);
                spawnFailed = true;
                break;
            }
            if (pid == 0) {
                // A run outlives no lab: killed, the lab takes its runs with it
                // instead of leaving them playing (and their saves in the scratch folder).
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                // If the parent died before prctl took effect, no death signal would come; a
                // changed parent id reveals that.
                if (getppid() != parent) _exit(1);
                close(fds[0]);
                // Other children's pipes are not this child's business.
                for (const Child& other : running) close(other.fd);
                runChild(task, next, fds[1], quiet_);
            }
            // The parent must drop its write end, or the read below would never see end of file.
            close(fds[1]);
            running.push_back(Child{pid, fds[0], next, {}});
            ++next;
        }
        if (spawnFailed && running.empty()) break;
        // No more runs start after a failed spawn, but those already going are still collected.
        if (spawnFailed) next = count;

        std::vector<pollfd> polls;
        for (const Child& child : running) polls.push_back(pollfd{child.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("waiting for runs failed: ") + std::strerror(errno);
            return false;
        }
        // Going backwards keeps polls[i] and running[i] in step: erasing an entry moves only later
        // ones, which have been visited.
        for (std::size_t i = polls.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& child = running[i];
            char buffer[4096];
            const ssize_t n = read(child.fd, buffer, sizeof buffer);
            if (n > 0) {
                child.text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // End of file or a read error ends the run; finish() comes before the erase, which
            // invalidates `child`.
            finish(child, done);
            running.erase(running.begin() + static_cast<long>(i));
        }
    }
    return !spawnFailed;
}
