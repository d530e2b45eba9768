/*
 * Plays named keyframe timelines on scene nodes. Setup adds a timeline before its tracks and
 * records the starting value of the animated properties; run then resets what the chosen timeline
 * leaves alone, and the scheduler calls step to advance the time and apply the tracks. At the end
 * the delegate is told and the follow-on timeline, if there is one, starts. Nodes and sprite
 * frames in use are retained until the manager is destroyed, except for the root node.
 */
#include "engine/designer/TimelineManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

namespace {
// Frame times add up in float steps; this much short of the end counts as the end.
constexpr double kTimeEpsilon = 1e-5;
}

TimelineManager* TimelineManager::create() {
    auto* manager = new TimelineManager();
    manager->autorelease();
    return manager;
}

// Updates start at construction, even with nothing to play. The callback captures this, so the
// destructor has to unschedule it.
TimelineManager::TimelineManager() {
    Director::shared().getScheduler().scheduleUpdate(this, 0, false, [this](float dt) { step(dt); });
}

// Balances the retains made in addTrack, recordBaseValue and holdNode. A frame shared by several
// keys was retained once for each key and is released as often.
TimelineManager::~TimelineManager() {
    Director::shared().getScheduler().unscheduleUpdate(this);
    for (auto& [name, timeline] : timelines_)
        for (auto& track : timeline.tracks)
            for (auto& key : track.keys)
                if (key.frame) key.frame->release();
    for (auto& base : bases_)
        if (base.value.frame) base.value.frame->release();
    for (Node* node : held_) node->release();
}

// Takes one reference per node however many tracks use it, matching the single release in the
// destructor. The root is left out, so this manager does not keep it alive.
void TimelineManager::holdNode(Node* node) {
    if (node == root_ || std::find(held_.begin(), held_.end(), node) != held_.end()) return;
    node->retain();
    held_.push_back(node);
}

// Using an existing name again changes its duration and follow-on but keeps its tracks. Negative
// durations become 0.
void TimelineManager::addTimeline(const std::string& name, float duration, const std::string& next) {
    Timeline& timeline = timelines_[name];
    timeline.duration = std::max(0.0f, duration);
    timeline.next = next;
}

// The timeline must have been added already; otherwise the track is dropped silently. Empty key
// lists are refused too, because applyAt reads the first and last key without checking.
void TimelineManager::addTrack(const std::string& timeline, Node* node, TimelineProperty property,
                               std::vector<TimelineKeyframe> keys) {
    auto it = timelines_.find(timeline);
    if (it == timelines_.end() || !node || keys.empty()) return;
    // Playback searches by time, so the keys must be in order. The stable sort keeps keys with
    // equal times in the order given, and the later one wins in applyAt.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TimelineKeyframe& a, const TimelineKeyframe& b) { return a.time < b.time; });
    for (auto& key : keys)
        if (key.frame) key.frame->retain();
    holdNode(node);
    it->second.tracks.push_back(Track{node, property, std::move(keys)});
}

// Call this before a timeline has changed the node, as it stores the current value as the one to
// return to. Only the first call for a node and property counts.
void TimelineManager::recordBaseValue(Node* node, TimelineProperty property) {
    if (!node) return;
    for (const Base& base : bases_)
        if (base.node == node && base.property == property) return;
    TimelineKeyframe value;
    switch (property) {
    case TimelineProperty::Position:
        value.values[0] = node->getPositionX();
        value.values[1] = node->getPositionY();
        break;
    case TimelineProperty::Scale:
        value.values[0] = node->getScaleX();
        value.values[1] = node->getScaleY();
        break;
    case TimelineProperty::Rotation: value.values[0] = node->getRotation(); break;
    case TimelineProperty::Opacity: value.values[0] = node->getOpacity(); break;
    case TimelineProperty::Color:
        value.values[0] = node->getColor().r;
        value.values[1] = node->getColor().g;
        value.values[2] = node->getColor().b;
        break;
    case TimelineProperty::Visible: value.flag = node->isVisible(); break;
    case TimelineProperty::SpriteFrame:
        if (auto* sprite = dynamic_cast<Sprite*>(node)) value.frame = sprite->getSpriteFrame();
        // The base may outlive the sprite's use of this frame, so it needs its own reference.
        if (value.frame) value.frame->retain();
        break;
    }
    value.easing = TimelineKeyframe::Easing::Instant;
    holdNode(node);
    bases_.push_back(Base{node, property, value});
}

std::vector<std::string> TimelineManager::getTimelineNames() const {
    std::vector<std::string> names;
    for (const auto& [name, timeline] : timelines_) names.push_back(name);
    return names;
}

float TimelineManager::getDuration(const std::string& name) const {
    auto it = timelines_.find(name);
    return it == timelines_.end() ? 0 : it->second.duration;
}

// An unknown name returns false before anything is changed, so a timeline already playing
// continues.
bool TimelineManager::run(const std::string& name) {
    auto it = timelines_.find(name);
    if (it == timelines_.end()) {
        log("TimelineManager: no timeline named %s", name.c_str());
        return false;
    }
    // Counts successful starts; step compares it to see whether the delegate started something.
    ++runCount_;
    // Properties this timeline leaves alone go back to their value in the file.
    for (const Base& base : bases_) {
        bool animated = std::any_of(it->second.tracks.begin(), it->second.tracks.end(), [&base](const Track& t) {
            return t.node == base.node && t.property == base.property;
        });
        // Without a second key the stored value is applied exactly, with no blending.
        if (!animated) applyValue(base.node, base.property, base.value, nullptr, 0);
    }
    running_ = name;
    elapsed_ = 0;
    // Shows the first frame at once; otherwise the nodes would keep their old look until the next
    // step.
    applyAt(it->second, 0);
    return true;
}

// Nodes stay as they are at this moment, and the delegate is not told.
void TimelineManager::stop() { running_.clear(); }

void TimelineManager::step(float dt) {
    if (running_.empty()) return;
    auto it = timelines_.find(running_);
    if (it == timelines_.end()) {
        running_.clear();
        return;
    }
    elapsed_ += dt;
    const Timeline& timeline = it->second;
    // With a duration of 1, an elapsed time of 0.999995 already counts as finished. This avoids
    // one more frame for a rounding error.
    if (elapsed_ + kTimeEpsilon < timeline.duration) {
        applyAt(timeline, elapsed_);
        return;
    }
    // Uses the exact duration rather than the overshot time, so the end pose does not depend on
    // the frame rate.
    applyAt(timeline, timeline.duration);
    // The delegate may run another timeline, or take the whole file off the
    // stage and so destroy this manager: keep it alive until done.
    std::string finished = running_;
    // Copied before the callback, which may change this timeline through addTimeline.
    std::string next = timeline.next;
    running_.clear();
    unsigned before = runCount_;
    retain();
    if (delegate_) delegate_->timelineCompleted(finished);
    // The follow-on starts only if the delegate started nothing itself and somebody else still
    // holds the manager. A count of 1 means that only the retain above is left, and the release
    // below will destroy it. A timeline that names itself as next loops, with its time restarting
    // at 0.
    if (runCount_ == before && !next.empty() && getReferenceCount() > 1) run(next);
    release();
}

// Before its first key a track holds that key's value, and after its last key the last one; in
// between, the two surrounding keys are blended.
void TimelineManager::applyAt(const Timeline& timeline, double time) {
    const float t = static_cast<float>(time);
    for (const Track& track : timeline.tracks) {
        const auto& keys = track.keys;
        if (t <= keys.front().time || keys.size() == 1) {
            applyValue(track.node, track.property, keys.front(), nullptr, 0);
            continue;
        }
        if (t >= keys.back().time) {
            applyValue(track.node, track.property, keys.back(), nullptr, 0);
            continue;
        }
        // Finds the last key at or before t. The checks above ensure that t lies before the final
        // key, so keys[i + 1] exists.
        std::size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
        const TimelineKeyframe& a = keys[i];
        const TimelineKeyframe& b = keys[i + 1];
        float span = b.time - a.time;
        // The share of the way from a to b: keys at 1 and 3 with t at 1.5 give 0.25.
        float fraction = span > 0 ? (t - a.time) / span : 1;
        applyValue(track.node, track.property, a, &b, fraction);
    }
}

// A null b means that a's value is applied unchanged. The easing is taken from a, the key at the
// start of the interval; Instant drops b, so a holds until the next key is reached.
void TimelineManager::applyValue(Node* node, TimelineProperty property, const TimelineKeyframe& a,
                                 const TimelineKeyframe* b, float fraction) {
    if (b) {
        if (a.easing == TimelineKeyframe::Easing::Instant) b = nullptr;
        else if (a.easing == TimelineKeyframe::Easing::Eased) fraction = applyEase(a.ease, fraction, a.easeParameter);
    }
    // Linear blend per component: from 10 to 30 with fraction 0.25 gives 15. A fraction outside
    // 0..1 from an easing curve goes beyond the two keys.
    auto mix = [&](int i) { return b ? a.values[i] + (b->values[i] - a.values[i]) * fraction : a.values[i]; };
    // Clamps before rounding, because such an overshoot could otherwise leave the range of a byte.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    switch (property) {
    case TimelineProperty::Position: node->setPosition(mix(0), mix(1)); break;
    case TimelineProperty::Scale:
        node->setScaleX(mix(0));
        node->setScaleY(mix(1));
        break;
    case TimelineProperty::Rotation: node->setRotation(mix(0)); break;
    case TimelineProperty::Opacity: node->setOpacity(byte(mix(0))); break;
    case TimelineProperty::Color: node->setColor(Color3B{byte(mix(0)), byte(mix(1)), byte(mix(2))}); break;
    // Steps: a keyframe's value holds until the next keyframe.
    case TimelineProperty::Visible: node->setVisible(b && fraction >= 1 ? b->flag : a.flag); break;
    case TimelineProperty::SpriteFrame: {
        SpriteFrame* frame = b && fraction >= 1 ? b->frame : a.frame;
        // Nodes that are not sprites are skipped, and a key without a frame leaves the current
        // picture in place.
        if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && frame) sprite->setSpriteFrame(frame);
        break;
    }
    }
}

} // namespace engine
