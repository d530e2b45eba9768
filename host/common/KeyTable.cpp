/*
 * Keeps the rows that tie a key's place to a named key, and reads them both ways: from place to
 * name for key presses, and from name to printed labels for the help texts. All lookups go through
 * rows(), so a change to the table shows in both at the next call.
 */
#include "KeyTable.h"

#include "KeyBindings.h"
#include "engine/input/KeyDispatcher.h"

using engine::KeyDispatcher;

std::vector<KeyTable::Row>& KeyTable::rows() {
    static std::vector<Row> table = {
        {SDL_SCANCODE_D, KeyDispatcher::kForward},   {SDL_SCANCODE_A, KeyDispatcher::kReverse},
        {SDL_SCANCODE_W, KeyDispatcher::kTiltUp},    {SDL_SCANCODE_S, KeyDispatcher::kTiltDown},
        {SDL_SCANCODE_RIGHT, KeyDispatcher::kRight}, {SDL_SCANCODE_LEFT, KeyDispatcher::kLeft},
        {SDL_SCANCODE_UP, KeyDispatcher::kUp},       {SDL_SCANCODE_DOWN, KeyDispatcher::kDown},
        {SDL_SCANCODE_ESCAPE, KeyDispatcher::kBack}, {SDL_SCANCODE_SPACE, KeyDispatcher::kSelect},
        {SDL_SCANCODE_RETURN, KeyDispatcher::kSelect}, {SDL_SCANCODE_KP_ENTER, KeyDispatcher::kSelect},
        // The power-ups on the row above the drive keys, in reach of the forward finger.
        {SDL_SCANCODE_E, KeyBindings::kNitrous},     {SDL_SCANCODE_R, KeyBindings::kDoubler},
        {SDL_SCANCODE_T, KeyBindings::kWrench},
    };
    return table;
}

std::string KeyTable::nameOf(SDL_Scancode place) {
    // The first row with this place wins, so a second row for the same key would have no effect
    // here.
    for (const Row& row : rows())
        if (row.place == place) return row.name;
    return {};
}

std::string KeyTable::label(SDL_Scancode place) {
    // Going through the key code gives the current layout's name; the scancode's own name steps in
    // when that is empty.
    const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(place));
    if (!name || !*name) name = SDL_GetScancodeName(place);
    return name ? name : "";
}

std::string KeyTable::labelsOf(const std::string& name, const char* separator) {
    std::string out;
    for (const Row& row : rows())
        if (row.name == name) out += (out.empty() ? "" : separator) + label(row.place);
    return out;
}

ControlNames KeyTable::controlNames() {
    ControlNames names;
    // While driving the arrows stand for the pedals and the tilt as well.
    names.forward = labelsOf(KeyDispatcher::kForward) + " (or " + labelsOf(KeyDispatcher::kRight) + ")";
    names.reverse = labelsOf(KeyDispatcher::kReverse) + " (or " + labelsOf(KeyDispatcher::kLeft) + ")";
    names.tilt = "Press " + labelsOf(KeyDispatcher::kTiltUp) + " or " + labelsOf(KeyDispatcher::kTiltDown);
    // The table has no row for the "pause" name; the "back" key pauses through backHandlers(), so
    // its label is shown.
    names.pause = labelsOf(KeyDispatcher::kBack);
    names.press = "press";
    names.nitrous = labelsOf(KeyBindings::kNitrous);
    names.doubler = labelsOf(KeyBindings::kDoubler);
    names.wrench = labelsOf(KeyBindings::kWrench);
    return names;
}
