/*
 * Opens the input's gamepads before each scripted button or axis change, then passes back the
 * pad's result and error.
 */
#include "HostScriptTarget.h"

bool HostScriptTarget::padButton(const std::string& button, bool down, std::string& error) {
    scriptInput_.gamepads().open();
    return scriptPad_.setButton(button, down, error);
}

bool HostScriptTarget::padAxis(const std::string& axis, double value, std::string& error) {
    scriptInput_.gamepads().open();
    return scriptPad_.setAxis(axis, value, error);
}
