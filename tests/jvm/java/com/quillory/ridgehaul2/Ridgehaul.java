package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's main activity: plays videos (recorded) and
// declares the game library's exported entry points.
public final class Ridgehaul {
    private Ridgehaul() {}

    public static void openVideo(String path, String extension) {
        Recorder.record("Ridgehaul", "openVideo", path, extension);
    }

    public static native void addCoins(int amount);
    public static native void fbShareSuccess();
    public static native void fbShareError(String message);
    public static native void fbUserInfoSuccess(String uid, String username);
    public static native void scoreoidUserCreateSuccess(String first, String username, int score);
    public static native void scoreoidUserCreateError(String message);
    public static native void scoreoidUserDeleteSuccess();
    public static native void scoreoidUserDeleteError(String message);
    public static native void scoreoidUserRankLoaded(int rank, int score);
    public static native void scoreoidLeaderboardLoaded(java.util.ArrayList<?> rows);
    public static native void newsletterEmailSuccess(String message);
    public static native void newsletterEmailError(String message);
}
