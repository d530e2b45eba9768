#pragma once
#include <string>

// The design size and art set for a screen of W x H pixels (landscape).
struct DesignLayout {
    float width = 480;
    float height = 320;
    // "ipadhd", "hd", "sd", or "" when no art set is chosen.
    std::string resolutionDirectory;
    // 0 leaves the engine's default in place.
    float contentScaleFactor = 0;

    // Phones and tablets stretch the 480 x 320 design to the screen's aspect and
    // pick the art by height; other platforms keep the base size and no art set.
    static DesignLayout choose(float framePixelWidth, float framePixelHeight, bool handheld);
};
