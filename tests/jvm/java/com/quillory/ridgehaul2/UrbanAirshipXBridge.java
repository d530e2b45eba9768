package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to push notifications: records each call and lets
// the harness answer it later through the native entry points.
public final class UrbanAirshipXBridge {
    private UrbanAirshipXBridge() {}

    public static void enablePush(boolean on) {
        Recorder.record("UrbanAirshipXBridge", "enablePush", on);
    }
}
