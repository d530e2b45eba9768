package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to local notifications: records each call and lets
// the harness answer it later through the native entry points.
public final class NotificationXBridge {
    private NotificationXBridge() {}

    public static void scheduleNotification(String message, int seconds) {
        Recorder.record("NotificationXBridge", "scheduleNotification", message, seconds);
    }

    public static void unscheduleNotification() {
        Recorder.record("NotificationXBridge", "unscheduleNotification");
    }
}
