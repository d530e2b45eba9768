/*
 * Exercises handing work from other threads to the one that draws frames. Threads post closures to
 * the shared MainThreadQueue and Director::drawFrame runs what is waiting. The closures write to
 * plain locals of the test without locks, which works only because they all run on the frame's
 * thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::MainThreadQueue;

class MainThreadQueueTest : public EngineTest {};

// Work from other threads waits for the next frame and runs there, on the
// frame's thread, in arrival order and before anything scheduled; work on the
// frame's thread runs at once.
TEST_F(MainThreadQueueTest, OtherThreadsWaitForTheNextFrameInArrivalOrder) {
    auto& director = engine::Director::shared();
    auto& queue = MainThreadQueue::shared();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    director.drawFrame(1.0f / 60);
    std::vector<std::string> seen;
    std::thread::id frameThread = std::this_thread::get_id();
    bool allOnFrameThread = true;
    auto note = [&](std::string what) {
        // The text is copied because the parameter is gone once note returns; the other captures
        // refer to locals that outlive the queued work.
        return [&, what] {
            allOnFrameThread = allOnFrameThread && std::this_thread::get_id() == frameThread;
            seen.push_back(what);
        };
    };
    scene->schedule([&](float) { seen.push_back("scheduled"); }, "probe");

    queue.runOnGameThread(note("here"));
    EXPECT_EQ(seen, std::vector<std::string>{"here"});
    seen.clear();

    std::thread first([&] {
        queue.runOnGameThread(note("a"));
        queue.runOnGameThread(note("b"));
    });
    // Joining the first thread before the second starts fixes the arrival order; otherwise "c"
    // could slip in ahead of "a" or "b".
    first.join();
    std::thread second([&] { queue.runOnGameThread(note("c")); });
    second.join();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(queue.pending(), 3u);
    director.drawFrame(1.0f / 60);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "scheduled"}));
    EXPECT_TRUE(allOnFrameThread);
    EXPECT_EQ(queue.pending(), 0u);
}

// Many threads at once while frames run: every piece of work runs exactly once.
TEST_F(MainThreadQueueTest, ConcurrentPostsWhileFramesRunAreEachRunOnce) {
    auto& director = engine::Director::shared();
    auto& queue = MainThreadQueue::shared();
    director.drawFrame(1.0f / 60);
    constexpr int kThreads = 4, kEach = 500;
    // Needs no atomic: the posting threads only queue the increment, and the frame's thread
    // performs it.
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) queue.runOnGameThread([&] { ++ran; });
        });
    for (int frame = 0; frame < 50; ++frame) director.drawFrame(1.0f / 60);
    for (std::thread& thread : threads) thread.join();
    // Posts made after the last of the 50 frames are still waiting here; without this frame the
    // total could fall short of 4 x 500 = 2000.
    director.drawFrame(1.0f / 60);
    EXPECT_EQ(ran, kThreads * kEach);
}
