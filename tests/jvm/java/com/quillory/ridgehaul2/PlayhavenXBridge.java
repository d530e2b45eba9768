package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to advertising placements: records each call and lets
// the harness answer it later through the native entry points.
public final class PlayhavenXBridge {
    private PlayhavenXBridge() {}

    public static void Bridge(String operation, String argument, String extra) {
        Recorder.record("PlayhavenXBridge", "Bridge", operation, argument, extra);
    }

    public static void preloadPlacement(String placement) {
        Recorder.record("PlayhavenXBridge", "preloadPlacement", placement);
    }
}
