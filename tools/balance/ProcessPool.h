#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Runs tasks each in a forked child process of its own, at most `jobs` at a
// time. A child starts from this process as it was before any game code ran,
// so every task sees a fresh game, as a new launch of the game program would;
// it hands back one text through a pipe. Output and log lines of the children
// go to /dev/null unless `quiet` is off.
class ProcessPool {
public:
    // A task returns its text; false marks it failed (the text then says why).
    using Task = std::function<bool(std::size_t index, std::string& text)>;
    // Called in the parent, in the order tasks finish.
    using Done = std::function<void(std::size_t index, bool ok, const std::string& text)>;

    explicit ProcessPool(int jobs, bool quiet = true) : jobs_(jobs < 1 ? 1 : jobs), quiet_(quiet) {}

    // False when a child could not be made; tasks already running are waited for.
    bool run(std::size_t count, const Task& task, const Done& done, std::string& error);

private:
    int jobs_;
    bool quiet_;
};
