/*
 * Delivers touch events to delegates in priority order, through one routine, dispatch, for all
 * four phases. Targeted delegates go first and are asked at Began whether they claim the touch;
 * later phases reach only those that did. Standard delegates then get the touch too, unless a
 * swallowing delegate claimed it. Callbacks may change the delegates, so while dispatching_ is
 * above zero, additions and priority changes are queued and removals only flagged, until
 * applyPending settles them.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"

namespace engine {

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate || hasDelegate(delegate)) return;
    Handler h{delegate, delegate, nullptr, priority, swallows, nextOrder_++, false};
    if (dispatching_) pendingAdds_.push_back(h);
    else {
        handlers_.push_back(h);
        sortHandlers();
    }
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
    if (!delegate || hasDelegate(delegate)) return;
    Handler h{delegate, nullptr, delegate, priority, false, nextOrder_++, false};
    if (dispatching_) pendingAdds_.push_back(h);
    else {
        handlers_.push_back(h);
        sortHandlers();
    }
}

void TouchDispatcher::removeKey(const void* delegate) {
    std::erase_if(pendingAdds_, [delegate](const Handler& h) { return h.key == delegate; });
    // Flagging is enough to stop callbacks at once, since find skips flagged handlers; the entry
    // itself is erased here or, during a dispatch, by applyPending.
    for (auto& h : handlers_)
        if (h.key == delegate) h.removed = true;
    // A removed delegate no longer holds any touch.
    for (auto& [id, active] : touches_) std::erase(active.claimedBy, delegate);
    if (!dispatching_) std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
}

void TouchDispatcher::setKeyPriority(int priority, const void* delegate) {
    for (auto& h : pendingAdds_)
        if (h.key == delegate) h.priority = priority;
    if (dispatching_) {
        // Queued even if the key is unknown; applyPending ignores keys that find cannot resolve.
        pendingPriorities_.emplace_back(delegate, priority);
        return;
    }
    if (Handler* h = find(delegate)) {
        h->priority = priority;
        sortHandlers();
    }
}

bool TouchDispatcher::hasKey(const void* delegate) const {
    if (find(delegate)) return true;
    return std::any_of(pendingAdds_.begin(), pendingAdds_.end(),
                       [delegate](const Handler& h) { return h.key == delegate; });
}

int TouchDispatcher::keyPriority(const void* delegate) const {
    // Read backwards so the latest queued change wins, which matches the result of applyPending
    // applying them front to back.
    for (auto it = pendingPriorities_.rbegin(); it != pendingPriorities_.rend(); ++it)
        if (it->first == delegate) return it->second;
    if (const Handler* h = find(delegate)) return h->priority;
    for (const auto& h : pendingAdds_)
        if (h.key == delegate) return h.priority;
    return 0;
}

void TouchDispatcher::removeAllDelegates() {
    pendingAdds_.clear();
    pendingPriorities_.clear();
    touches_.clear();
    if (dispatching_) {
        for (auto& h : handlers_) h.removed = true;
    } else {
        handlers_.clear();
    }
}

void TouchDispatcher::touchBegan(int id, Vec2 location) { dispatch(Phase::Began, id, location); }
void TouchDispatcher::touchMoved(int id, Vec2 location) { dispatch(Phase::Moved, id, location); }
void TouchDispatcher::touchEnded(int id, Vec2 location) { dispatch(Phase::Ended, id, location); }
void TouchDispatcher::touchCancelled(int id, Vec2 location) { dispatch(Phase::Cancelled, id, location); }

void TouchDispatcher::sortHandlers() {
    // Lower priorities come first and ties go by age. Priorities 0, -1, 0 with orders 1, 2, 3 are
    // sorted to orders 2, 1, 3.
    std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler& a, const Handler& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
}

TouchDispatcher::Handler* TouchDispatcher::find(const void* key) {
    for (auto& h : handlers_)
        if (h.key == key && !h.removed) return &h;
    return nullptr;
}

const TouchDispatcher::Handler* TouchDispatcher::find(const void* key) const {
    for (const auto& h : handlers_)
        if (h.key == key && !h.removed) return &h;
    return nullptr;
}

void TouchDispatcher::applyPending() {
    // Removed entries go before the queued ones come in, so a delegate removed and added again
    // within one event ends up with just its new entry. The sort comes last because both additions
    // and priority changes can upset the order.
    std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
    for (auto& h : pendingAdds_) handlers_.push_back(h);
    pendingAdds_.clear();
    for (auto& [key, priority] : pendingPriorities_)
        if (Handler* h = find(key)) h->priority = priority;
    pendingPriorities_.clear();
    sortHandlers();
}

void TouchDispatcher::dispatch(Phase phase, int id, Vec2 location) {
    if (!enabled_) return;
    if (phase == Phase::Began) {
        // A begin for an id still down means the end was lost; start over.
        touches_.erase(id);
        touches_[id].touch = std::make_unique<Touch>(id, location);
    }
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    ActiveTouch& active = it->second;
    Touch* touch = active.touch.get();
    if (phase != Phase::Began) touch->moveTo(location);

    // A depth count rather than a flag: a callback may send in another touch event, and only the
    // outermost dispatch may apply the queued changes.
    ++dispatching_;
    // A snapshot: handlers added during this event wait for the next one.
    std::vector<Handler> snapshot = handlers_;
    // The claims as they stood when this event started; each is checked against the live list
    // again before its callback.
    std::vector<const void*> claimed = active.claimedBy;
    // Set at Began and kept with the touch, so standard delegates stay shut out of its later
    // phases even if the swallowing delegate is removed.
    bool swallowed = active.swallowed;
    for (const Handler& h : snapshot) {
        if (!h.targeted) continue;
        const Handler* live = find(h.key);
        if (!live) continue;
        if (phase == Phase::Began) {
            if (h.targeted->onTouchBegan(touch)) {
                // Looked up again because the callback may have emptied touches_, for instance
                // through removeAllDelegates.
                auto cur = touches_.find(id);
                if (cur == touches_.end()) break;
                cur->second.claimedBy.push_back(h.key);
                if (h.swallows) {
                    cur->second.swallowed = true;
                    swallowed = true;
                    // Targeted delegates further down the order are never asked about this touch,
                    // so they cannot claim it.
                    break;
                }
            }
        } else if (std::find(claimed.begin(), claimed.end(), h.key) != claimed.end()) {
            // An earlier callback in this same event may have removed this delegate and with it
            // the claim.
            auto cur = touches_.find(id);
            if (cur == touches_.end() ||
                std::find(cur->second.claimedBy.begin(), cur->second.claimedBy.end(), h.key) ==
                    cur->second.claimedBy.end())
                continue;
            if (phase == Phase::Moved) h.targeted->onTouchMoved(touch);
            else if (phase == Phase::Ended) h.targeted->onTouchEnded(touch);
            else h.targeted->onTouchCancelled(touch);
        }
    }
    if (!swallowed) {
        std::vector<Touch*> set{touch};
        for (const Handler& h : snapshot) {
            if (!h.standard || !find(h.key)) continue;
            switch (phase) {
            case Phase::Began: h.standard->onTouchesBegan(set); break;
            case Phase::Moved: h.standard->onTouchesMoved(set); break;
            case Phase::Ended: h.standard->onTouchesEnded(set); break;
            case Phase::Cancelled: h.standard->onTouchesCancelled(set); break;
            }
        }
    }
    --dispatching_;
    if (!dispatching_) applyPending();
    // The map owns the Touch that the callbacks were given, so the entry is dropped only after the
    // last of them has run.
    if (phase == Phase::Ended || phase == Phase::Cancelled) touches_.erase(id);
}

} // namespace engine
