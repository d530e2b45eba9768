/*
 * Holds a list of running actions for each target node and steps the unpaused ones when update is
 * called. A held action carries one reference, taken when it is added and given back when its slot
 * is cleared. Removal sets the slot to null instead of erasing it, because an action may remove
 * itself or others while update is walking the lists by index. compact then erases the null slots
 * and the empty entries, at once outside an update and at the end of it otherwise.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

// A target gets its place in the step order when its entry is made and keeps it while the entry
// lives. The paused argument counts only while the list is empty; a later action takes on the
// state the target already has.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, added] = targets_.try_emplace(target);
    Entry& entry = it->second;
    if (added) entry.order = nextOrder_++;
    if (entry.actions.empty()) entry.paused = paused;
    action->retain();
    entry.actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& [target, entry] : targets_) {
        for (Action*& slot : entry.actions) {
            if (slot == action) {
                // The slot is cleared before stop runs, so a nested removal from inside stop
                // cannot find the action and release it a second time.
                slot = nullptr;
                action->stop();
                action->release();
                if (!updating_) compact();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (Action*& slot : it->second.actions) {
        if (slot) {
            Action* action = slot;
            slot = nullptr;
            action->stop();
            action->release();
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (Action*& slot : it->second.actions) {
        if (slot && slot->getTag() == tag) {
            Action* action = slot;
            slot = nullptr;
            action->stop();
            action->release();
            break;
        }
    }
    if (!updating_) compact();
}

// The first match in the order of adding wins. The pointer is borrowed: no reference is taken for
// the caller.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Action* action : it->second.actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return 0;
    // Cleared slots stay in the list until compact, so the list's size would count too many during
    // an update.
    return static_cast<std::size_t>(
        std::count_if(it->second.actions.begin(), it->second.actions.end(), [](Action* a) { return a; }));
}

void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

void ActionManager::removeAllActions() {
    for (auto& [target, entry] : targets_) {
        for (Action*& slot : entry.actions) {
            if (slot) {
                Action* action = slot;
                slot = nullptr;
                action->stop();
                action->release();
            }
        }
    }
    // During an update the emptied entries stay in the map, and the compact call at the end of
    // update drops them.
    if (!updating_) targets_.clear();
}

void ActionManager::update(float dt) {
    updating_ = true;
    // The order is a snapshot, so a target first added during this update waits for the next one.
    for (const Node* target : stepOrder()) {
        auto it = targets_.find(target);
        if (it == targets_.end() || it->second.paused) continue;
        // Actions added while stepping wait for the next frame.
        std::size_t count = it->second.actions.size();
        for (std::size_t i = 0; i < count; ++i) {
            auto cur = targets_.find(target);
            if (cur == targets_.end() || cur->second.paused) break;
            // The index stays valid because lists can only grow while updating_ is set.
            Action* action = cur->second.actions[i];
            if (!action) continue;
            // step may remove this action and drop the manager's reference; the extra one keeps it
            // alive for isDone below.
            action->retain();
            action->step(dt);
            cur = targets_.find(target);
            if (action->isDone() && cur != targets_.end()) {
                auto& list = cur->second.actions;
                // Looked up again, since step may have added actions and moved the list's storage,
                // or already removed this action. In the second case it was stopped then and must
                // not be released again.
                auto slot = std::find(list.begin(), list.end(), action);
                if (slot != list.end()) {
                    *slot = nullptr;
                    action->stop();
                    action->release();
                }
            }
            action->release();
        }
    }
    updating_ = false;
    compact();
}

// The map is keyed by node pointer, so its own order says nothing about when targets were added.
// Sorting by the entry's number steps them in the order they were added.
std::vector<const Node*> ActionManager::stepOrder() const {
    std::vector<std::pair<unsigned long, const Node*>> byOrder;
    byOrder.reserve(targets_.size());
    for (const auto& [target, entry] : targets_) byOrder.emplace_back(entry.order, target);
    std::sort(byOrder.begin(), byOrder.end());
    std::vector<const Node*> targets;
    targets.reserve(byOrder.size());
    for (const auto& [order, target] : byOrder) targets.push_back(target);
    return targets;
}

// Must not run while update is indexing the lists, as erasing shifts the later slots: [null, a,
// null] becomes [a]. A target dropped here gets a new order number if it is added again.
void ActionManager::compact() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        std::erase(it->second.actions, nullptr);
        if (it->second.actions.empty()) it = targets_.erase(it);
        else ++it;
    }
}

} // namespace engine
