/*
 * Sends a key press to the newest handler added under that key's name, and the matching release to
 * the handler that took the press. held_ ties the two together by mapping each key that is down to
 * its handler's serial, or to 0 when nobody took it.
 */
#include "engine/input/KeyDispatcher.h"

#include <algorithm>

namespace engine {

void KeyDispatcher::addHandler(const void* owner, const std::string& name, Handler handler) {
    if (!handler || name.empty()) return;
    entries_.push_back({owner, name, std::move(handler), nextSerial_++});
}

void KeyDispatcher::removeHandlers(const void* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

void KeyDispatcher::removeAllHandlers() {
    entries_.clear();
    held_.clear();
}

bool KeyDispatcher::hasHandler(const std::string& name) const { return findLatest(name) != nullptr; }

const KeyDispatcher::Entry* KeyDispatcher::findLatest(const std::string& name) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

const KeyDispatcher::Entry* KeyDispatcher::findSerial(unsigned serial) const {
    for (const Entry& e : entries_)
        if (e.serial == serial) return &e;
    return nullptr;
}

bool KeyDispatcher::keyDown(const std::string& name) {
    if (held_.count(name)) return false;
    const Entry* entry = findLatest(name);
    // Recorded even without a handler, so isKeyDown is right and repeats are ignored until keyUp.
    held_[name] = entry ? entry->serial : 0;
    if (!entry) return false;
    // A copy: the handler may add or remove handlers while it runs.
    Handler handler = entry->handler;
    handler(true);
    return true;
}

bool KeyDispatcher::keyUp(const std::string& name) {
    auto it = held_.find(name);
    if (it == held_.end()) return false;
    unsigned serial = it->second;
    held_.erase(it);
    // Looked up by serial, not name: if serial 5 took the press and serial 6 was added since, 5
    // still gets the release. If 5 is gone, nobody does.
    const Entry* entry = serial ? findSerial(serial) : nullptr;
    if (!entry) return false;
    Handler handler = entry->handler;
    handler(false);
    return true;
}

bool KeyDispatcher::isKeyDown(const std::string& name) const { return held_.count(name) != 0; }

void KeyDispatcher::releaseAll() {
    std::vector<std::string> names;
    // keyUp erases from held_, so the names are copied out before the loop that calls it.
    for (const auto& [name, serial] : held_) names.push_back(name);
    for (const std::string& name : names) keyUp(name);
}

} // namespace engine
