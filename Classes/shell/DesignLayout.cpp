/*
 * Fits the 480 x 320 design to a handheld screen by lengthening one side, and picks the art by
 * pixel height: 1920 x 1080 gives about 569 x 320 with the hd set.
 */
#include "shell/DesignLayout.h"

DesignLayout DesignLayout::choose(float w, float h, bool handheld) {
    DesignLayout layout;
    if (!handheld || w <= 0 || h <= 0) return layout;
    float ratio = w / h;
    if (ratio > 1.5f) {
        layout.width = 320.0f * ratio;
        layout.height = 320.0f;
    } else {
        layout.width = 480.0f;
        layout.height = 480.0f / ratio;
    }
    if (h >= 1536) {
        layout.resolutionDirectory = "ipadhd";
        layout.contentScaleFactor = 4;
    } else if (h >= 640) {
        layout.resolutionDirectory = "hd";
        layout.contentScaleFactor = 2;
    } else {
        layout.resolutionDirectory = "sd";
        layout.contentScaleFactor = 1;
    }
    return layout;
}
