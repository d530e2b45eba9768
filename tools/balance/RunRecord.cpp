/*
 * Turns one run into a line of comma-separated text and back, and gives runs their sort order. The
 * header, the format string and the column numbers in the reader describe one layout of 16 columns
 * and must change together. A line with a missing column or an unreadable number yields nothing,
 * not a half-filled record.
 */
#include "RunRecord.h"

#include <cstdio>
#include <sstream>
#include <tuple>
#include <vector>

namespace {
// There is no quoting, so a text field must not hold a comma. An empty field in the middle is
// kept, one after the last comma is not: "a,,b," gives three fields.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

// The whole text must be used up: "12x" stops after 2 of 3 characters and fails. Empty or
// out-of-range text makes stol throw, which also ends as false.
bool toInt(const std::string& text, long& out) {
    try {
        std::size_t used = 0;
        out = std::stol(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool toFloat(const std::string& text, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}
} // namespace

const char* RunRecord::csvHeader() {
    return "truck,location,engine,shocks,tires,style,seed,distance,time,checkpoints,cargo_delivered,coins,health,end,"
           "frames,rollovers";
}

std::string RunRecord::toCsv() const {
    // Fixed decimals: the text of a row depends only on the run, so files compare byte for byte.
    char line[256];
    std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d,%s,%u,%.3f,%.2f,%d,%d,%d,%.1f,%s,%ld,%d", truck, location, engine,
                  shocks, tires, style.c_str(), seed, static_cast<double>(distance), static_cast<double>(time),
                  checkpoints, cargoDelivered, coins, static_cast<double>(health), end.c_str(), frames, rollovers);
    return line;
}

std::optional<RunRecord> RunRecord::fromCsv(const std::string& line) {
    const std::vector<std::string> f = splitFields(line);
    if (f.size() != 16) return std::nullopt;
    RunRecord r;
    long n[9] = {};
    // Columns of nine whole numbers in the order n holds them: column 6, the seed, lands in n[5]
    // and column 9, the checkpoints, in n[6].
    const int intFields[] = {0, 1, 2, 3, 4, 6, 9, 10, 11};
    for (int i = 0; i < 9; ++i)
        if (!toInt(f[static_cast<std::size_t>(intFields[i])], n[i])) return std::nullopt;
    long frames = 0, rollovers = 0;
    if (!toInt(f[14], frames) || !toInt(f[15], rollovers)) return std::nullopt;
    if (!toFloat(f[7], r.distance) || !toFloat(f[8], r.time) || !toFloat(f[12], r.health)) return std::nullopt;
    r.truck = static_cast<int>(n[0]);
    r.location = static_cast<int>(n[1]);
    r.engine = static_cast<int>(n[2]);
    r.shocks = static_cast<int>(n[3]);
    r.tires = static_cast<int>(n[4]);
    r.style = f[5];
    r.seed = static_cast<unsigned>(n[5]);
    r.checkpoints = static_cast<int>(n[6]);
    r.cargoDelivered = static_cast<int>(n[7]);
    r.coins = static_cast<int>(n[8]);
    r.end = f[13];
    r.frames = frames;
    r.rollovers = static_cast<int>(rollovers);
    return r;
}

// Results are left out, so two rows of the same configuration and seed are equivalent even if
// their distances differ.
bool RunRecord::operator<(const RunRecord& o) const {
    return std::tie(truck, location, engine, shocks, tires, style, seed) <
           std::tie(o.truck, o.location, o.engine, o.shocks, o.tires, o.style, o.seed);
}
