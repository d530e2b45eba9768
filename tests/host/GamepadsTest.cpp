// The controllers' stick and its tilt.
#include <gtest/gtest.h>

#include "Gamepads.h"

#include <limits>

// Inside the dead zone the stick is at rest; past it the rest of its travel is
// spread over the tilt the driving screen acts on (0.2 to 0.5), sign kept.
TEST(GamepadsTest, TheStickTiltsPastItsDeadZoneScaledIntoTheTiltSpan) {
    struct Case {
        double stick, tilt;
    } cases[] = {{0, 0},          {0.1, 0},     {-0.2, 0},    {0.2, 0},       {0.6, 0.35}, {-0.6, -0.35},
                 {1, 0.5},        {-1, -0.5},   {1.5, 0.5},   {0.36, 0.26},   {-0.84, -0.44}};
    for (const Case& c : cases) EXPECT_NEAR(Gamepads::stickToTilt(c.stick), c.tilt, 1e-9) << c.stick;
    // Just past the dead zone the truck already leans: the tilt never falls into the ignored span.
    EXPECT_GT(Gamepads::stickToTilt(0.2001), 0.2);
    EXPECT_EQ(Gamepads::stickToTilt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(GamepadsTest, ButtonsAndAxesGoBySdlsNames) {
    EXPECT_EQ(Gamepads::buttonFromName("a"), SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Gamepads::buttonFromName("leftshoulder"), SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    EXPECT_EQ(Gamepads::buttonFromName("dpright"), SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Gamepads::buttonFromName("jump"), -1);
    EXPECT_EQ(Gamepads::axisFromName("righttrigger"), SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    EXPECT_EQ(Gamepads::axisFromName("leftx"), SDL_CONTROLLER_AXIS_LEFTX);
    EXPECT_EQ(Gamepads::axisFromName("wheel"), -1);
}
