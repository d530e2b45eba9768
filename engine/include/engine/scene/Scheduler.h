#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Runs per-frame updates and timed callbacks. Work is keyed by an opaque target
// (usually a node) so it can be paused, resumed or dropped together.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

    void update(float dt);

    // One update per frame per target, lower priorities first.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(const void* target);

    void schedule(const void* target, const std::string& key, Callback callback, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Calls `fn` once after `delay` seconds of frames (0: on the next frame).
    void performLater(std::function<void()> fn, float delay = 0);

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

private:
    struct UpdateEntry {
        const void* target;
        int priority;
        bool paused;
        bool removed;
        Callback callback;
    };
    struct Timer {
        std::string key;
        Callback callback;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed = 0;
        unsigned timesExecuted = 0;
        bool useDelay;
        bool removed = false;
    };
    struct TimerList {
        bool paused = false;
        std::vector<Timer> timers;
        unsigned long order = 0;  // when the target got its first timer
    };

    std::vector<UpdateEntry> updates_;
    // Counts the changes to where entries sit in updates_ (added, dropped, sorted).
    unsigned long updatesLayout_ = 0;
    // Timers fire target by target in the order the targets got their first
    // timer, not in the map's order of addresses, which differs between launches.
    std::map<const void*, TimerList> timers_;
    unsigned long nextTimerOrder_ = 0;
    std::map<const void*, bool> pausedTargets_;
    std::vector<std::pair<const void*, Timer>> addedDuringUpdate_;
    std::vector<const void*> orderScratch_;
    std::vector<std::pair<unsigned long, const void*>> targetScratch_;
    bool updating_ = false;
    float timeScale_ = 1;
    unsigned laterCounter_ = 0;
};

} // namespace engine
