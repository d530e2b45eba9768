package com.quillory.ridgehaul2;

// One leaderboard row as the host sends it to the game.
public final class LeaderboardInfo {
    private final int rank;
    private final String username;
    private final int score;
    private final int loaded;

    public LeaderboardInfo(int rank, String username, int score, int loaded) {
        this.rank = rank;
        this.username = username;
        this.score = score;
        this.loaded = loaded;
    }

    public int getRank() { return rank; }
    public String getUsername() { return username; }
    public int getScore() { return score; }
    public int getLoaded() { return loaded; }
}
