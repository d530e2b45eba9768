#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// Work that other threads hand to the game's thread. The game touches its
// scenes, settings and singletons without locks, so a host that answers on its
// network or UI thread must not run game code there: its answer waits here and
// runs on the game's thread at the next turn of the host's loop, in the order
// the answers arrived: at the start of the next frame, before the scheduler,
// or, while no frames are drawn (in the background, the loop stopped), at the
// next turn all the same (Director::mainLoop).
//
// The game's thread is the one that runs frames (the director claims it on
// every frame and when it is made).
class MainThreadQueue {
public:
    static MainThreadQueue& shared();

    // Runs `work` at once on the game's thread; from any other thread (or before
    // any thread has claimed the game), queues it for the next frame.
    void runOnGameThread(std::function<void()> work);
    // Queues `work` for the next frame, whatever the calling thread.
    void post(std::function<void()> work);
    // As runOnGameThread, and from another thread waits until the game's thread
    // has run `work`, at most `limit`. False when the limit passed first (the
    // game's thread is not turning); the work still runs when it turns again.
    bool runAndWait(std::function<void()> work, std::chrono::milliseconds limit);

    // Makes the calling thread the game's thread.
    void claimGameThread();
    bool isGameThread() const;

    // On the game's thread: claims it and runs what was queued before the call,
    // in arrival order. Work queued meanwhile waits for the next frame. Returns
    // how many pieces of work ran.
    std::size_t drain();
    std::size_t pending() const;

private:
    MainThreadQueue() = default;

    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::atomic<std::thread::id> gameThread_{};
};

} // namespace engine
