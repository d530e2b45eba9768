#include "engine/core/MainThreadQueue.h"

#include <utility>

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::runOnGameThread(std::function<void()> work) {
    if (!work) return;
    if (isGameThread()) {
        work();
        return;
    }
    post(std::move(work));
}

void MainThreadQueue::post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
}

void MainThreadQueue::claimGameThread() { gameThread_.store(std::this_thread::get_id()); }

bool MainThreadQueue::isGameThread() const { return gameThread_.load() == std::this_thread::get_id(); }

void MainThreadQueue::drain() {
    claimGameThread();
    std::unique_lock<std::mutex> lock(mutex_);
    // Nearly every frame finds nothing, and a deque allocates as it is made.
    if (queue_.empty()) return;
    std::deque<std::function<void()>> ready;
    ready.swap(queue_);
    lock.unlock();
    // Outside the lock: the work may queue more (for the next frame).
    for (auto& work : ready) work();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace engine
