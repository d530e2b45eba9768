package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to the Facebook share dialog and user info: records each call and lets
// the harness answer it later through the native entry points.
public final class FacebookXBridge {
    private FacebookXBridge() {}

    public static void Bridge(String operation, String argument, String extra) {
        Recorder.record("FacebookXBridge", "Bridge", operation, argument, extra);
    }
}
