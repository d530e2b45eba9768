/*
 * Stores runs as a text table and loads them again, leaving the form of each line to RunRecord.
 * Several files can be read into one vector, since reading appends. The caller must sort that
 * vector before checkUnique, because write sorts only its own copy.
 */
#include "RunsTable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

bool RunsTable::write(const std::string& path, std::vector<RunRecord> rows, std::string& error) {
    std::sort(rows.begin(), rows.end());
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
        out << RunRecord::csvHeader() << '\n';
        for (const RunRecord& row : rows) out << row.toCsv() << '\n';
        // Pushes the buffered rows out so that a full disk shows in the check below; the
        // destructor would drop the error silently.
        out.flush();
        if (!out) {
            error = "writing " + temporary + " failed";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot move " + temporary + " to " + path;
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
        // Rows ahead of a bad line stay in the caller's vector when the read fails.
        rows.push_back(*row);
    }
    // Only a file without a single line ends here; a header alone counts as 1 and gives true with
    // no rows.
    if (number == 0) {
        error = path + " is empty";
        return false;
    }
    return true;
}

bool RunsTable::checkUnique(const std::vector<RunRecord>& rows, std::string& error) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // In sorted rows, "not less" means the same run: seeds 1, 2, 2 stop at i = 2.
        if (!(rows[i - 1] < rows[i])) {
            error = "the run " + rows[i].toCsv() + " is there twice: do the shards overlap?";
            return false;
        }
    }
    return true;
}
