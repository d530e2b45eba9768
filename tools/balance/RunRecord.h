#pragma once
#include <optional>
#include <string>

// One bot run as a row of runs.csv: what was played and how it went. The
// configuration fields come first, so sorting rows by them gives one order
// whatever the number of workers or shards that produced them.
struct RunRecord {
    int truck = 1;
    int location = 1;
    int engine = 1, shocks = 1, tires = 1;  // upgrade levels 1-5
    std::string style = "hold";
    unsigned seed = 1;

    float distance = 0;  // miles
    float time = 0;      // seconds driven
    int checkpoints = 0;
    int cargoDelivered = 0;
    int coins = 0;
    float health = 100;
    std::string end = "driving";  // "police", "wreck" or "driving" (the frame limit came first)
    long frames = 0;
    int rollovers = 0;  // times the body went over and came back onto its wheels

    static const char* csvHeader();
    std::string toCsv() const;
    // Nothing for a line that is not a row of this layout.
    static std::optional<RunRecord> fromCsv(const std::string& line);
    // The order of runs.csv: configuration, then seed.
    bool operator<(const RunRecord& other) const;
};
