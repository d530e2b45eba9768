#pragma once
#include <functional>
#include <string>

#include "Script.h"
#include "engine/core/Geometry.h"

namespace engine {
class MenuItem;
class Node;
}

// Plays a script against the running game, one step per frame before the frame
// is drawn. Waits count frames (seconds / dt, rounded), so a headless run with a
// fixed dt repeats exactly. A tap is a touch that begins in one frame and ends in
// the next; a hold ends after its seconds. Touches and keys go through the
// target, which feeds them into the same paths the mouse and keyboard use.
class ScriptRunner {
public:
    class Target {
    public:
        virtual ~Target() = default;
        virtual void touchBegan(engine::Vec2 point) = 0;
        virtual void touchEnded(engine::Vec2 point) = 0;
        virtual void pressKey(const std::string& name) = 0;
        virtual void releaseKey(const std::string& name) = 0;
        virtual void tilt(double x) = 0;
        // The running scene as it stands when the command runs (drawn there and then).
        virtual void screenshot(const std::string& file) = 0;
        // The script's game controller; false with `error` set when there is none.
        virtual bool padButton(const std::string& button, bool down, std::string& error) = 0;
        virtual bool padAxis(const std::string& axis, double value, std::string& error) = 0;
        virtual void unplugPad() = 0;
        // The button the keyboard's focus is on, or null.
        virtual const engine::MenuItem* focusedItem() const = 0;
    };
    enum class State { Running, Finished, Failed };

    ScriptRunner(Script script, Target& target, float dt);

    State step();
    State state() const { return state_; }
    // "script line N: TEXT: why", once failed.
    const std::string& failure() const { return failure_; }
    // The line the script is at (0 before the first, or once finished).
    int currentLine() const;

    // The visible node in the running scene with that designer member name, or
    // else the visible menu item whose handler has that name ("clickedPlay").
    static engine::Node* findTapTarget(const std::string& name);
    // Where a tap on a node lands: the centre of its content, in world points.
    static engine::Vec2 centreOf(const engine::Node* node);
    // The class of the running screen: the running scene's first child (screens
    // are put into a scene of their own), or the scene when it has none.
    static std::string runningScreenClass();
    static bool classMatches(const std::string& actual, const std::string& expected);

private:
    bool run(const Script::Command& command);
    bool fail(const Script::Command& command, const std::string& why);
    long framesFor(float seconds) const;

    Script script_;
    Target& target_;
    float dt_;
    std::size_t next_ = 0;
    long blockedFrames_ = 0;
    std::function<void()> onUnblock_;
    State state_ = State::Running;
    std::string failure_;
};
