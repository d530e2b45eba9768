#pragma once
#include <string>

#include "HostInput.h"
#include "ScriptRunner.h"
#include "VirtualPad.h"

// What a script does on a host (the desktop program or the page), through the same
// paths as the player's mouse, keys and controller. The picture of a screenshot is
// the host's own to take.
class HostScriptTarget : public ScriptRunner::Target {
public:
    // Both are the host's members, used only once the script runs.
    HostScriptTarget(HostInput& input, VirtualPad& pad) : scriptInput_(input), scriptPad_(pad) {}

    void touchBegan(engine::Vec2 point) override { scriptInput_.touchBegan(point); }
    void touchEnded(engine::Vec2 point) override { scriptInput_.touchEnded(point); }
    void pressKey(const std::string& name) override { scriptInput_.pressKey(name); }
    void releaseKey(const std::string& name) override { scriptInput_.releaseKey(name); }
    void tilt(double x) override { scriptInput_.tilt(x); }
    // The script's pad is the one controller a headless run listens to, from its first use.
    bool padButton(const std::string& button, bool down, std::string& error) override;
    bool padAxis(const std::string& axis, double value, std::string& error) override;
    void unplugPad() override { scriptPad_.unplug(); }
    const engine::MenuItem* focusedItem() const override { return scriptInput_.bindings().focus().focused(); }

private:
    HostInput& scriptInput_;
    VirtualPad& scriptPad_;
};
