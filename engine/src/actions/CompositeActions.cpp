/*
 * Builds actions out of other actions: one after another, side by side, a fixed number of rounds,
 * or without end. Sequence, Spawn and Repeat turn their own progress back into seconds and hand
 * each child its local progress from 0 to 1, so the children's own step is not called.
 * RepeatForever instead steps its child with the frame time. The parents hold references to their
 * children from creation to destruction, and start and stop them in pairs.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

namespace engine {

namespace {
float totalDuration(const std::vector<FiniteTimeAction*>& actions) {
    float sum = 0;
    for (auto* a : actions) sum += a->getDuration();
    return sum;
}
float longestDuration(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (auto* a : actions) longest = std::max(longest, a->getDuration());
    return longest;
}
// Null entries are dropped here, before durations and start times are worked out, so the
// constructors can use their lists without checks. The references taken are the ones releaseAll
// gives back in the destructors.
std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (auto* a : actions)
        if (a) {
            a->retain();
            kept.push_back(a);
        }
    return kept;
}
void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (auto* a : actions) a->release();
    actions.clear();
}
} // namespace

// Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence(retainAll(actions));
    s->autorelease();
    return s;
}

// The list must already be retained, as create does. Children of 1, 0.5 and 2 seconds get the
// starts 0, 1 and 1.5 and a total of 3.5.
Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(totalDuration(actions)), actions_(actions) {
    float at = 0;
    for (auto* a : actions_) {
        starts_.push_back(at);
        at += a->getDuration();
    }
}

Sequence::~Sequence() { releaseAll(actions_); }

// No child is started yet. Each one starts when its turn comes in update, so a MoveTo reads the
// position the child before it left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Children before next_ were stopped when they finished, and later ones have not begun, so
    // only the current one can need stopping.
    if (next_ < actions_.size() && currentStarted_) actions_[next_]->stop();
    ActionInterval::stop();
}

// One call may finish several children. With children of 1 and 2 seconds and t = 0.5, now is 1.5:
// the first is finished and stopped, and the second starts and gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    if (!target_) return;
    float now = t * duration_;
    Node* target = target_;
    while (next_ < actions_.size()) {
        FiniteTimeAction* action = actions_[next_];
        float start = starts_[next_];
        float end = start + action->getDuration();
        if (now < start) break;
        if (!currentStarted_) {
            action->startWithTarget(target);
            currentStarted_ = true;
        }
        // The test on t finishes the remaining children at the end even if rounding leaves now
        // just under the last end time.
        if (now >= end || t >= 1.0f) {
            // Finish this one exactly, then move on to the next.
            action->update(1);
            action->stop();
            ++next_;
            currentStarted_ = false;
            if (!target_) return;  // an action inside stopped the whole sequence
            continue;
        }
        action->update(action->getDuration() > 0 ? (now - start) / action->getDuration() : 1);
        break;
    }
}

// Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* s = new Spawn(retainAll(actions));
    s->autorelease();
    return s;
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(longestDuration(actions)), actions_(actions), finished_(actions.size(), false) {}

Spawn::~Spawn() { releaseAll(actions_); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->startWithTarget(target);
        finished_[i] = false;
    }
}

// Children that reached their end were already stopped in update, and finished_ keeps them from
// being stopped twice.
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

// With children of 1 and 4 seconds and t = 0.5, now is 2: the first is capped at 1 and stopped,
// the second gets 0.5. A child of zero length finishes on the first update.
void Spawn::update(float t) {
    float now = t * duration_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i];
        float d = action->getDuration();
        float local = d > 0 ? std::min(1.0f, now / d) : 1.0f;
        action->update(local);
        if (local >= 1.0f) {
            action->stop();
            finished_[i] = true;
        }
    }
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat(action, times);
    r->autorelease();
    return r;
}

// The duration is read from the action before it is retained, so the action must not be null.
Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)), inner_(action), times_(times) {
    inner_->retain();
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_) inner_->stop();
    ActionInterval::stop();
}

// With a 2 second action repeated 3 times and t = 0.5, now is 3: round one is finished, the action
// is started again, and round two gets (3 - 2) / 2 = 0.5. An action of zero length runs through
// its rounds in a single call.
void Repeat::update(float t) {
    if (times_ == 0) return;
    float d = inner_->getDuration();
    float now = t * duration_;
    while (completed_ < times_) {
        float end = d * static_cast<float>(completed_ + 1);
        // The second condition closes the last round at the end even when rounding leaves now
        // short of it.
        if (now >= end || (t >= 1.0f && completed_ + 1 == times_)) {
            inner_->update(1);
            inner_->stop();
            ++completed_;
            if (completed_ < times_) inner_->startWithTarget(target_);
            continue;
        }
        inner_->update(d > 0 ? (now - d * static_cast<float>(completed_)) / d : 1);
        break;
    }
}

// RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever(action);
    r->autorelease();
    return r;
}

RepeatForever::RepeatForever(ActionInterval* action) : inner_(action) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // Carry the time past the end into the next round so the rhythm does not drift.
    int guard = 0;
    // A null target_ means the action was stopped from inside its own step and must not start
    // again. The guard limits one frame to 1000 rounds when the action is tiny next to the frame
    // time.
    while (inner_->isDone() && target_ && guard++ < 1000) {
        // A 1 second action at 2.3 seconds carries 1.3 over, finishes another round, then carries
        // 0.3. The value can be slightly negative because isDone accepts a hair short of the end;
        // ActionInterval::step clamps the progress to 0.
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // An action of zero length is done again as soon as it is stepped, so it gets one round
        // per frame.
        if (inner_->getDuration() <= 0) break;
        inner_->step(over);
    }
}

} // namespace engine
