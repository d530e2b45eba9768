package com.quillory.ridgehaul2;

// A host whose getters throw for some rows: getScore for a negative score,
// getUsername for the name "boom".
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
    public String getUsername() {
        if ("boom".equals(username)) throw new IllegalStateException("no name for this row");
        return username;
    }
    public int getScore() {
        if (score < 0) throw new ArithmeticException("no score for this row");
        return score;
    }
    public int getLoaded() { return loaded; }
}
