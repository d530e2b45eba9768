#include "engine/core/MainThreadQueue.h"

#include <condition_variable>
#include <memory>
#include <utility>

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    // Never destroyed: a host thread may hand over an answer while the process ends.
    static MainThreadQueue* queue = new MainThreadQueue();
    return *queue;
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

bool MainThreadQueue::runAndWait(std::function<void()> work, std::chrono::milliseconds limit) {
    if (!work) return true;
    if (isGameThread()) {
        work();
        return true;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool ran = false;
    };
    auto done = std::make_shared<Done>();
    post([work = std::move(work), done] {
        work();
        std::lock_guard<std::mutex> lock(done->mutex);
        done->ran = true;
        done->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    return done->changed.wait_for(lock, limit, [&] { return done->ran; });
}

void MainThreadQueue::claimGameThread() { gameThread_.store(std::this_thread::get_id()); }

bool MainThreadQueue::isGameThread() const { return gameThread_.load() == std::this_thread::get_id(); }

std::size_t MainThreadQueue::drain() {
    claimGameThread();
    std::unique_lock<std::mutex> lock(mutex_);
    // Nearly every frame finds nothing, and a deque allocates as it is made.
    if (queue_.empty()) return 0;
    std::deque<std::function<void()>> ready;
    ready.swap(queue_);
    lock.unlock();
    // Outside the lock: the work may queue more (for the next frame).
    for (auto& work : ready) work();
    return ready.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace engine
