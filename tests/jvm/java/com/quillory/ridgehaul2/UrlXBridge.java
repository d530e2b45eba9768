package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to the browser: records each call and lets
// the harness answer it later through the native entry points.
public final class UrlXBridge {
    private UrlXBridge() {}

    public static void Bridge(String operation, String argument, String extra) {
        Recorder.record("UrlXBridge", "Bridge", operation, argument, extra);
    }
}
