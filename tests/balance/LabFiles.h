#pragma once
// What the balance tests read of the lab: its program run as a user runs it, and
// its CSV files as rows named by their header.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "../host/RunCommand.h"

// The lab runs with the test's own environment, in the test's folder.
inline CommandResult balance(std::vector<std::string> args, const TempDir& dir) {
    return runRidgehaul(args, dir.path(), {}, BALANCE_BINARY);
}

// The text's lines without the empty ones.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

inline std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

// Rows of a CSV file as maps from the header's names.
inline std::vector<std::map<std::string, std::string>> readCsv(const std::string& path) {
    const std::vector<std::string> all = lines(readFile(path));
    std::vector<std::map<std::string, std::string>> rows;
    if (all.empty()) return rows;
    const std::vector<std::string> names = fields(all.front());
    for (std::size_t i = 1; i < all.size(); ++i) {
        const std::vector<std::string> values = fields(all[i]);
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) row[names[k]] = values[k];
        rows.push_back(row);
    }
    return rows;
}
