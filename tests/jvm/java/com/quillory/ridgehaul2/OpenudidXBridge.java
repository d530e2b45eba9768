package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to the device identifier: records each call and lets
// the harness answer it later through the native entry points.
public final class OpenudidXBridge {
    private OpenudidXBridge() {}

    public static String Bridge(String operation, String argument, String extra) {
        Recorder.record("OpenudidXBridge", "Bridge", operation, argument, extra);
        return Recorder.deviceId;
    }
}
