// The desktop's one table of keys feeds both the key handling and the help, so
// what the help tells a player to press is what the game answers to.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "HostInput.h"
#include "KeyTable.h"
#include "screens/HelpLayer.h"
#include "shell/ControlNames.h"
#include "engine/input/KeyDispatcher.h"

namespace {

using engine::KeyDispatcher;

// Only the scancode is filled in and the keycode stays zero, so the name has to come from the
// key's place and not from the keyboard layout.
std::string nameAt(SDL_Scancode place) {
    SDL_Keysym key{};
    key.scancode = place;
    return HostInput::keyName(key);
}

bool says(const std::string& text, const std::string& words) { return text.find(words) != std::string::npos; }

TEST(KeyTable, TheKeyHandlingAnswersToEveryRow) {
    for (const KeyTable::Row& row : KeyTable::rows())
        EXPECT_EQ(nameAt(row.place), row.name) << SDL_GetScancodeName(row.place);
    // An empty name means the key is not bound.
    EXPECT_EQ(nameAt(SDL_SCANCODE_Q), "");
}

TEST(KeyTable, TheDesktopHelpListsTheKeysTheHandlingBinds) {
    const std::string help = HelpLayer::drivingText(KeyTable::controlNames());
    for (const char* name : {KeyDispatcher::kForward, KeyDispatcher::kReverse, KeyDispatcher::kTiltUp,
                             KeyDispatcher::kTiltDown, KeyDispatcher::kBack}) {
        const std::string keys = KeyTable::labelsOf(name);
        // This has to stop the test: an empty string is found in any text, so the check below
        // would pass without proving anything.
        ASSERT_FALSE(keys.empty()) << name;
        EXPECT_TRUE(says(help, keys)) << name << " (" << keys << ") in: " << help;
    }
    EXPECT_TRUE(says(help, "Hold D")) << help;
    EXPECT_TRUE(says(help, "Press W or S")) << help;
    EXPECT_FALSE(says(help, "pedal")) << help;
    EXPECT_FALSE(says(help, "Tilt the device")) << help;
}

TEST(KeyTable, ChangingABindingMovesTheKeyAndTheHelpTogether) {
    // The table is shared by the whole process and changed in place here. The checks up to the
    // restoring line are EXPECTs, which carry on after a failure, so the copy is put back even
    // then.
    const std::vector<KeyTable::Row> saved = KeyTable::rows();
    for (KeyTable::Row& row : KeyTable::rows())
        if (row.name == KeyDispatcher::kForward) row.place = SDL_SCANCODE_F;
    EXPECT_EQ(nameAt(SDL_SCANCODE_F), KeyDispatcher::kForward);
    EXPECT_EQ(nameAt(SDL_SCANCODE_D), "");
    const std::string help = HelpLayer::drivingText(KeyTable::controlNames());
    EXPECT_TRUE(says(help, "Hold F")) << help;
    EXPECT_FALSE(says(help, "Hold D")) << help;
    KeyTable::rows() = saved;
}

// A controller plugged in is what the help names; without one, the keys.
TEST(KeyTable, TheHostNamesTheKeysAndAControllerItsButtons) {
    // Making a HostInput changes the process-wide current names, so they are saved here and set
    // again at the end.
    const ControlNames before = ControlNames::current();
    HostInput input({});
    EXPECT_EQ(ControlNames::current().forward, KeyTable::controlNames().forward);
    // The controller's names are asked for directly, so this half needs no controller plugged in.
    const std::string pad = HelpLayer::drivingText(Gamepads::controlNames());
    EXPECT_TRUE(says(pad, "right trigger")) << pad;
    EXPECT_TRUE(says(pad, "Start pauses the run")) << pad;
    ControlNames::setCurrent(before);
}

} // namespace
