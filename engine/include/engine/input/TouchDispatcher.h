#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"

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
    // Delegates are named by their delegate type, not by a bare pointer: an
    // object with several bases lives at another address than its delegate
    // part, and a lookup by the wrong one finds nothing and leaves a dangling
    // delegate behind. A class with both delegate bases must say which it means.
    void removeDelegate(const TargetedTouchDelegate* delegate) { removeKey(delegate); }
    void removeDelegate(const StandardTouchDelegate* delegate) { removeKey(delegate); }
    void setPriority(int priority, const TargetedTouchDelegate* delegate) { setKeyPriority(priority, delegate); }
    void setPriority(int priority, const StandardTouchDelegate* delegate) { setKeyPriority(priority, delegate); }
    bool hasDelegate(const TargetedTouchDelegate* delegate) const { return hasKey(delegate); }
    bool hasDelegate(const StandardTouchDelegate* delegate) const { return hasKey(delegate); }
    // 0 when absent.
    int priorityOf(const TargetedTouchDelegate* delegate) const { return keyPriority(delegate); }
    int priorityOf(const StandardTouchDelegate* delegate) const { return keyPriority(delegate); }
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

    void removeKey(const void* key);
    void setKeyPriority(int priority, const void* key);
    bool hasKey(const void* key) const;
    int keyPriority(const void* key) const;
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
