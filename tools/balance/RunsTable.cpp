/*
 * Saves run records as CSV text, loads them back and finds doubles among them. write sorts its own
 * copy, so the caller's order stays as it was. read appends in file order, so rows gathered from
 * several files must be sorted before checkUnique, which compares neighbours only.
 */
#include "RunsTable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/io/WholeFile.h"

bool RunsTable::write(const std::string& path, std::vector<RunRecord> rows, std::string& error) {
    std::sort(rows.begin(), rows.end());
    std::string text = std::string(RunRecord::csvHeader()) + "\n";
    for (const RunRecord& row : rows) text += row.toCsv() + "\n";
    std::string why;
    if (!engine::WholeFile::write(path, text, &why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

bool RunsTable::read(const std::string& path, std::vector<RunRecord>& rows, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            if (line != RunRecord::csvHeader()) {
                error = path + " is not a runs.csv of this program (its header differs)";
                return false;
            }
            continue;
        }
        if (line.empty()) continue;
        auto row = RunRecord::fromCsv(line);
        if (!row) {
            error = path + ":" + std::to_string(number) + ": not a run row";
            return false;
        }
        // Rows added before a bad line stay in `rows` when read returns false.
        rows.push_back(*row);
    }
    if (number == 0) {
        error = path + " is empty";
        return false;
    }
    return true;
}

bool RunsTable::checkUnique(const std::vector<RunRecord>& rows, std::string& error) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // In sorted rows the earlier one is never greater, so not less means equal.
        if (!(rows[i - 1] < rows[i])) {
            error = "the run " + rows[i].toCsv() + " is there twice: do the shards overlap?";
            return false;
        }
    }
    return true;
}
