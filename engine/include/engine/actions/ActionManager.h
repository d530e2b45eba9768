#pragma once
#include <map>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once a frame; actions of a paused target wait.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();
    void update(float dt);

private:
    struct Entry {
        std::vector<Action*> actions;  // null slots are removed after the frame
        bool paused = false;
        unsigned long order = 0;  // when the target got its first action
    };
    void compact();
    // Targets in the order they got their first action. Stepping follows that
    // order, not the map's order of addresses, which differs between launches.
    std::vector<const Node*> stepOrder() const;
    std::map<const Node*, Entry> targets_;
    unsigned long nextOrder_ = 0;
    bool updating_ = false;
};

} // namespace engine
