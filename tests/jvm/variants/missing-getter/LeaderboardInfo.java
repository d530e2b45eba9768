package com.quillory.ridgehaul2;

// A host whose row class lacks getScore.
public final class LeaderboardInfo {
    private final int rank;
    private final String username;
    private final int loaded;

    public LeaderboardInfo(int rank, String username, int score, int loaded) {
        this.rank = rank;
        this.username = username;
        this.loaded = loaded;
    }

    public int getRank() { return rank; }
    public String getUsername() { return username; }
    public int getLoaded() { return loaded; }
}
