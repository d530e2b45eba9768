#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/Touch.h"

namespace engine {

class TargetedTouchDelegate;
class StandardTouchDelegate;

// Routes touches to delegates by priority (lower first). A swallowing targeted
// delegate that accepts a begin keeps the whole touch: nobody after it sees any
// part of it. Delegates added, removed or re-prioritised during a dispatch take
// effect for the next touch event.
class TouchDispatcher {
public:
    static constexpr int kMenuPriority = -128;

    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallows);
    void addStandardDelegate(StandardTouchDelegate* delegate, int priority);
    // Delegates are known by the address of their delegate interface. The typed
    // forms make `removeDelegate(this)` in a class with several bases name that
    // interface rather than the object's first base.
    void removeDelegate(const void* delegate);
    void removeDelegate(TargetedTouchDelegate* delegate) { removeDelegate(static_cast<const void*>(delegate)); }
    void removeDelegate(StandardTouchDelegate* delegate) { removeDelegate(static_cast<const void*>(delegate)); }
    void setPriority(int priority, const void* delegate);
    void setPriority(int priority, TargetedTouchDelegate* delegate) { setPriority(priority, static_cast<const void*>(delegate)); }
    void setPriority(int priority, StandardTouchDelegate* delegate) { setPriority(priority, static_cast<const void*>(delegate)); }
    bool hasDelegate(const void* delegate) const;
    bool hasDelegate(TargetedTouchDelegate* delegate) const { return hasDelegate(static_cast<const void*>(delegate)); }
    bool hasDelegate(StandardTouchDelegate* delegate) const { return hasDelegate(static_cast<const void*>(delegate)); }
    int priorityOf(const void* delegate) const;  // 0 when absent
    int priorityOf(TargetedTouchDelegate* delegate) const { return priorityOf(static_cast<const void*>(delegate)); }
    int priorityOf(StandardTouchDelegate* delegate) const { return priorityOf(static_cast<const void*>(delegate)); }
    void removeAllDelegates();
    void setDispatchEvents(bool enabled) { enabled_ = enabled; }

    // Input from the platform, positions in design points.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler {
        const void* key;
        TargetedTouchDelegate* targeted;
        StandardTouchDelegate* standard;
        int priority;
        bool swallows;
        unsigned order;
        bool removed;
    };
    struct ActiveTouch {
        std::unique_ptr<Touch> touch;
        std::vector<const void*> claimedBy;  // targeted delegates holding it
        bool swallowed = false;
    };

    void dispatch(Phase phase, int id, Vec2 location);
    void sortHandlers();
    Handler* find(const void* key);
    const Handler* find(const void* key) const;
    void applyPending();

    std::vector<Handler> handlers_;
    std::vector<Handler> pendingAdds_;
    std::vector<std::pair<const void*, int>> pendingPriorities_;
    std::map<int, ActiveTouch> touches_;
    unsigned nextOrder_ = 0;
    int dispatching_ = 0;
    bool enabled_ = true;
};

} // namespace engine
