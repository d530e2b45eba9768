#pragma once
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class Node;
class NodeLoader;

// Implemented by a designer file's root or owner to receive its named nodes.
// Answer true only for a name you know with yourself as target.
class MemberBinder {
public:
    virtual ~MemberBinder() = default;
    virtual bool bindMember(Ref* target, const std::string& name, Node* node) = 0;
};

// Handler for a control event (answers none in this game).
using ControlHandler = std::function<void(Ref* sender, int event)>;

// Implemented by a root or owner to give menu items their handlers by name.
class SelectorBinder {
public:
    virtual ~SelectorBinder() = default;
    // The handler for `name` when `target` is you, else an empty function.
    virtual MenuHandler bindMenuSelector(Ref* target, const std::string& name) = 0;
    virtual ControlHandler bindControlSelector(Ref*, const std::string&) { return {}; }
};

// Told once, after the node and all its children are read and bound.
class NodeLoadedListener {
public:
    virtual ~NodeLoadedListener() = default;
    virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

// Keeps `node` in `slot` when it is a T: retains it and releases what the slot
// held. Another kind leaves the slot null and logs "<file> function:<f> line:<n>".
template <class T>
bool bindMemberNode(T*& slot, Node* node, const char* file, const char* function, int line) {
    T* typed = dynamic_cast<T*>(node);
    if (node && !typed) log("%s function:%s line:%d", file, function, line);
    setRetained(slot, typed);
    return true;
}

} // namespace engine

// Inside bindMember(target, name, node): binds NAME to SLOT (a TYPE*) when this
// object is the target, checking the node's kind and logging the source line
// of a mismatch.
#define RIDGEHAUL_BIND_MEMBER(NAME, TYPE, SLOT)                                                        \
    do {                                                                                                \
        if (target == static_cast<::engine::Ref*>(this) && name == (NAME))                             \
            return ::engine::bindMemberNode<TYPE>(SLOT, node, __FILE__, __func__, __LINE__);            \
    } while (0)

// Inside bindMenuSelector(target, name): answers METHOD for NAME when this is the target.
#define RIDGEHAUL_BIND_SELECTOR(NAME, METHOD)                                                          \
    do {                                                                                                \
        if (target == static_cast<::engine::Ref*>(this) && name == (NAME))                             \
            return [this](::engine::Ref* sender) { this->METHOD(sender); };                             \
    } while (0)
