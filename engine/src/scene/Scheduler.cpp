/*
 * Runs per-frame updates and keyed timers for targets it knows only by address and does not own.
 * update first calls the entries of updates_, lowest priority first, and then the timers, target
 * by target. Callbacks may schedule, unschedule or pause while this goes on, so removal sets a
 * flag and the entries are erased once the pass is over. pausedTargets_ remembers pauses apart
 * from both lists.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback) {
    for (auto& entry : updates_) {
        if (entry.target == target && !entry.removed) {
            entry.priority = priority;
            // An existing entry keeps its paused state; the paused argument counts only for a new
            // one.
            entry.callback = std::move(callback);
            std::stable_sort(updates_.begin(), updates_.end(),
                             [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
            // updatesLayout_ must change whenever positions in updates_ may have changed, because
            // update uses it to tell whether its index is still right.
            ++updatesLayout_;
            return;
        }
    }
    // A target paused earlier starts its new entry paused as well, whatever the caller passes.
    bool isPaused = paused || isTargetPaused(target);
    UpdateEntry entry{target, priority, isPaused, false, std::move(callback)};
    // Keep priority order; equal priorities run in the order they were scheduled.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const UpdateEntry& e) { return p < e.priority; });
    updates_.insert(pos, std::move(entry));
    ++updatesLayout_;
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& entry : updates_)
        if (entry.target == target) entry.removed = true;
    // Erasing during update would shift entries under its loop, so then the flag alone stops the
    // entry until the final sweep.
    if (!updating_ && std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; })) ++updatesLayout_;
}

void Scheduler::schedule(const void* target, const std::string& key, Callback callback,
                         float interval, unsigned repeat, float delay, bool paused) {
    // Only a positive delay sets useDelay; otherwise the first run waits for the interval.
    Timer timer{key, std::move(callback), interval, repeat, delay, 0, 0, delay > 0};
    auto [it, added] = timers_.try_emplace(target);
    auto& list = it->second;
    // Gives targets a running order that does not depend on how timers_ arranges its keys.
    if (added) list.order = nextTimerOrder_++;
    if (paused) list.paused = true;
    if (pausedTargets_.count(target)) list.paused = true;
    for (auto& existing : list.timers) {
        // A timer already flagged as removed is passed over, so a key dropped and scheduled again
        // gets a new timer.
        if (existing.key == key && !existing.removed) {
            // Rescheduling a key changes its timing and keeps one timer.
            existing = std::move(timer);
            return;
        }
    }
    list.timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    auto it = timers_.find(target);
    if (it == timers_.end()) return;
    for (auto& timer : it->second.timers)
        if (timer.key == key) timer.removed = true;
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    auto it = timers_.find(target);
    if (it == timers_.end()) return false;
    for (const auto& timer : it->second.timers)
        if (timer.key == key && !timer.removed) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    unscheduleUpdate(target);
    auto it = timers_.find(target);
    if (it != timers_.end())
        for (auto& timer : it->second.timers) timer.removed = true;
    pausedTargets_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& entry : updates_) entry.removed = true;
    for (auto& [target, list] : timers_)
        for (auto& timer : list.timers) timer.removed = true;
    pausedTargets_.clear();
    // During update the flags are enough; the loop still works on these containers, and its sweep
    // erases the entries.
    if (!updating_) {
        updates_.clear();
        timers_.clear();
        ++updatesLayout_;
    }
}

void Scheduler::pauseTarget(const void* target) {
    // Kept even when the target has nothing scheduled, so whatever it schedules later starts
    // paused until resumeTarget.
    pausedTargets_[target] = true;
    for (auto& entry : updates_)
        if (entry.target == target) entry.paused = true;
    auto it = timers_.find(target);
    if (it != timers_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    for (auto& entry : updates_)
        if (entry.target == target) entry.paused = false;
    auto it = timers_.find(target);
    if (it != timers_.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const { return pausedTargets_.count(target) != 0; }

void Scheduler::performLater(std::function<void()> fn, float delay) {
    // Each call gets its own key under the scheduler's own target.
    std::string key = "later#" + std::to_string(++laterCounter_);
    // With interval and repeat at 0 it runs once; a delay of 0 fires the first time update reaches
    // it.
    schedule(this, key, [fn = std::move(fn)](float) { fn(); }, 0, 0, delay, false);
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;

    // Entries added during this loop are appended or inserted; index-based
    // iteration over a snapshot of the size keeps this well defined.
    // The lists are members kept between frames so a frame allocates nothing;
    // taken out while in use, so an update that runs the scheduler again gets its own.
    std::vector<const void*> order = std::move(orderScratch_);
    order.clear();
    // Targets first scheduled by a callback in this loop are not in the snapshot and wait for the
    // next update.
    for (const auto& entry : updates_) order.push_back(entry.target);
    const unsigned long layout = updatesLayout_;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const void* target = order[k];
        // While no callback has added, dropped or reordered entries (the usual
        // frame), the k-th target's entry is still the k-th, the one the search
        // below would find first.
        const std::size_t from = layout == updatesLayout_ ? k : 0;
        for (std::size_t i = from; i < updates_.size(); ++i) {
            UpdateEntry& entry = updates_[i];
            if (entry.target != target) continue;
            if (!entry.removed && !entry.paused) {
                Callback cb = entry.callback;  // the entry may move while it runs
                cb(dt);
            }
            break;
        }
    }

    std::vector<std::pair<unsigned long, const void*>> byOrder = std::move(targetScratch_);
    byOrder.clear();
    for (const auto& [target, list] : timers_) byOrder.emplace_back(list.order, target);
    std::sort(byOrder.begin(), byOrder.end());
    for (const auto& [order, target] : byOrder) {
        auto it = timers_.find(target);
        if (it == timers_.end() || it->second.paused) continue;
        // Fixed before the callbacks run, so timers they append to this target wait for the next
        // update.
        std::size_t count = it->second.timers.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Looked up on each turn because the previous callback may have paused the target or
            // added others.
            auto listIt = timers_.find(target);
            if (listIt == timers_.end() || listIt->second.paused) break;
            Timer& timer = listIt->second.timers[i];
            if (timer.removed) continue;
            timer.elapsed += dt;
            float fireAfter = timer.useDelay ? timer.delay : timer.interval;
            if (timer.elapsed < fireAfter) continue;
            float passed = timer.elapsed;
            // The overshoot carries over to keep the average rate. With an interval of 0.5 and
            // steps of 0.3, the second step reaches 0.6, fires, and leaves about 0.1. A timer
            // fires at most once per pass, however long the step.
            timer.elapsed = timer.useDelay ? timer.elapsed - timer.delay : timer.elapsed - timer.interval;
            // A timer without an interval runs on every update, so it has nothing to carry over.
            if (timer.interval <= 0) timer.elapsed = 0;
            timer.useDelay = false;
            ++timer.timesExecuted;
            // repeat counts the runs after the first: with repeat 2, the third run gives 3 > 2 and
            // is the last.
            bool last = timer.repeat != kRepeatForever && timer.timesExecuted > timer.repeat;
            // Flagged before the callback runs, so the callback can schedule the same key again
            // and get a fresh timer that this flag does not touch.
            if (last) timer.removed = true;
            // Copied because a callback that schedules on this target may grow the vector and
            // leave the timer reference dangling.
            Callback cb = timer.callback;
            cb(passed);
        }
    }

    // Handed back with their capacity for the next frame.
    orderScratch_ = std::move(order);
    targetScratch_ = std::move(byOrder);
    updating_ = false;
    if (std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; })) ++updatesLayout_;
    for (auto it = timers_.begin(); it != timers_.end();) {
        std::erase_if(it->second.timers, [](const Timer& t) { return t.removed; });
        // An empty list stays while its target is paused, and goes in a later sweep once the pause
        // is lifted.
        if (it->second.timers.empty() && !pausedTargets_.count(it->first)) it = timers_.erase(it);
        else ++it;
    }
}

} // namespace engine
