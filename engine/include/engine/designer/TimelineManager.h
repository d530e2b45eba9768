#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/actions/EaseActions.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
class SpriteFrame;

// Told the name of each timeline that runs to its end, once per completion.
class TimelineDelegate {
public:
    virtual ~TimelineDelegate() = default;
    virtual void timelineCompleted(const std::string& name) = 0;
};

enum class TimelineProperty { Position, Scale, Rotation, Opacity, Color, Visible, SpriteFrame };

struct TimelineKeyframe {
    enum class Easing { Linear, Instant, Eased };
    float time = 0;
    float values[3] = {0, 0, 0};  // position x,y / scale x,y / rotation / opacity / r,g,b
    bool flag = false;            // visible
    SpriteFrame* frame = nullptr; // sprite frame (kept retained by the manager)
    Easing easing = Easing::Linear;
    EaseKind ease = EaseKind::InOut;
    float easeParameter = 2.0f;
};

// The timelines of one designer file: named sets of keyframe tracks on its
// nodes. One runs at a time; running another stops the first and puts every
// animated property it does not animate back to its value in the file. Steps
// with the scheduler each frame on the engine thread.
class TimelineManager : public Ref {
public:
    static TimelineManager* create();
    ~TimelineManager() override;

    // Starts a timeline from its beginning; false (and a log line) when unknown.
    bool run(const std::string& name);
    bool runTimeline(const std::string& name) { return run(name); }
    void stop();
    bool hasTimeline(const std::string& name) const { return timelines_.count(name) != 0; }
    std::vector<std::string> getTimelineNames() const;
    float getDuration(const std::string& name) const;
    bool isRunning() const { return !running_.empty(); }
    const std::string& getRunningTimelineName() const { return running_; }
    float getElapsed() const { return static_cast<float>(elapsed_); }
    const std::string& getAutoPlayTimelineName() const { return autoPlay_; }

    void setDelegate(TimelineDelegate* delegate) { delegate_ = delegate; }
    TimelineDelegate* getDelegate() const { return delegate_; }
    Node* getRootNode() const { return root_; }

    // Building (the designer reader does this).
    void setRootNode(Node* root) { root_ = root; }
    void addTimeline(const std::string& name, float duration, const std::string& next = "");
    void setAutoPlayTimeline(const std::string& name) { autoPlay_ = name; }
    void addTrack(const std::string& timeline, Node* node, TimelineProperty property,
                  std::vector<TimelineKeyframe> keys);
    // Records the node's current value of the property as its value in the file.
    void recordBaseValue(Node* node, TimelineProperty property);

    // Advances the running timeline (the scheduler calls this every frame).
    void step(float dt);

private:
    TimelineManager();
    struct Track {
        Node* node;  // retained, except the root, which owns this manager
        TimelineProperty property;
        std::vector<TimelineKeyframe> keys;
    };
    struct Timeline {
        float duration = 0;
        std::string next;
        std::vector<Track> tracks;
    };
    struct Base {
        Node* node;
        TimelineProperty property;
        TimelineKeyframe value;
    };
    void applyAt(const Timeline& timeline, double time);
    static void applyValue(Node* node, TimelineProperty property, const TimelineKeyframe& a,
                           const TimelineKeyframe* b, float fraction);
    void holdNode(Node* node);

    std::map<std::string, Timeline> timelines_;
    std::vector<Base> bases_;
    std::vector<Node*> held_;
    Node* root_ = nullptr;
    TimelineDelegate* delegate_ = nullptr;
    std::string running_;
    std::string autoPlay_;
    double elapsed_ = 0;
    unsigned runCount_ = 0;
};

} // namespace engine
