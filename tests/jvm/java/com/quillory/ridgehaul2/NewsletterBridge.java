package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to the newsletter list: records each call and lets
// the harness answer it later through the native entry points.
public final class NewsletterBridge {
    private NewsletterBridge() {}

    public static void subscribeEmail(String email) {
        Recorder.record("NewsletterBridge", "subscribeEmail", email);
    }
}
