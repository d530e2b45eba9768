#pragma once
#include <string>

// What a screenshot shows, for the checks that read it: every visible text (its
// rectangle in frame pixels, top-left origin, and whether its glyphs carry an
// outline), every panel (a sprite showing one of the "panel_" frames) and, on the
// driving screen, the HUD's coins, distance, health and pause button. Written as
// JSON beside the screenshot, with the frame's size and its art set's scale.
class ScreenInventory {
public:
    static std::string describeRunningScene(int frameWidth, int frameHeight);
    // `png` with ".json" in place of ".png"; false (and a line on stderr) when it cannot be written.
    static bool writeFor(const std::string& png, int frameWidth, int frameHeight);
    static std::string fileFor(const std::string& png);
};
