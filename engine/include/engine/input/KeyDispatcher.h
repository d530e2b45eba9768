#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Named keys from the platform ("forward", "back", ...) to the screens that want
// them. A platform maps its own keys to these names; screens never see key codes.
// For each name the handler registered last gets the key, so an overlay that
// registers "back" takes it from the screen below while it is shown. A key's
// release goes to the handler that got its press, even if a newer one came since.
class KeyDispatcher {
public:
    static constexpr const char* kForward = "forward";
    static constexpr const char* kReverse = "reverse";
    static constexpr const char* kTiltUp = "tiltUp";
    static constexpr const char* kTiltDown = "tiltDown";
    static constexpr const char* kBack = "back";
    static constexpr const char* kSelect = "select";
    // Focus moves in menus (on the driving screen the arrows drive and tilt).
    static constexpr const char* kUp = "up";
    static constexpr const char* kDown = "down";
    static constexpr const char* kLeft = "left";
    static constexpr const char* kRight = "right";
    // Pauses a run, or resumes a paused one.
    static constexpr const char* kPause = "pause";

    // `pressed` is true on press, false on release.
    using Handler = std::function<void(bool pressed)>;

    void addHandler(const void* owner, const std::string& name, Handler handler);
    // Drops every handler of `owner`; a key it holds is then released silently.
    void removeHandlers(const void* owner);
    void removeAllHandlers();
    bool hasHandler(const std::string& name) const;

    // Input from the platform. A press of a key already down is ignored (key
    // repeat). Returns true when a handler took the key.
    bool keyDown(const std::string& name);
    bool keyUp(const std::string& name);
    bool isKeyDown(const std::string& name) const;
    // Releases every held key, as when the window loses focus.
    void releaseAll();

private:
    struct Entry {
        const void* owner;
        std::string name;
        Handler handler;
        unsigned serial;
    };
    const Entry* findLatest(const std::string& name) const;
    const Entry* findSerial(unsigned serial) const;

    std::vector<Entry> entries_;
    std::map<std::string, unsigned> held_;  // name -> serial of the handler that got the press (0: none)
    unsigned nextSerial_ = 1;
};

} // namespace engine
