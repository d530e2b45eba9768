package com.quillory.ridgehaul2;

import com.quillory.ridgehaul2.harness.Recorder;

// Test stand-in for the host's bridge to the leaderboard service: records each call and lets
// the harness answer it later through the native entry points.
public final class ScoreoidBridge {
    private ScoreoidBridge() {}

    public static void createUser(String userId, String username, int score) {
        Recorder.record("ScoreoidBridge", "createUser", userId, username, score);
    }

    public static void deleteUser(String userId, String username) {
        Recorder.record("ScoreoidBridge", "deleteUser", userId, username);
    }

    public static void loadUserRank(String username) {
        Recorder.record("ScoreoidBridge", "loadUserRank", username);
    }

    public static void submitScore(String userId, String username, int gained, int total, boolean first) {
        Recorder.record("ScoreoidBridge", "submitScore", userId, username, gained, total, first);
    }

    public static void loadLeaderboard() {
        Recorder.record("ScoreoidBridge", "loadLeaderboard");
    }
}
