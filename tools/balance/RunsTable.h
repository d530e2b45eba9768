#pragma once
#include <string>
#include <vector>

#include "RunRecord.h"

// runs.csv: a header line, then one row a run in the order of RunRecord, so the
// file depends only on which runs were played, never on how many processes or
// shards played them.
class RunsTable {
public:
    static constexpr const char* kFileName = "runs.csv";

    // Sorts the rows and writes them through a temporary file renamed into place.
    static bool write(const std::string& path, std::vector<RunRecord> rows, std::string& error);
    // Appends the rows of one file; false on a missing file or a line of another layout.
    static bool read(const std::string& path, std::vector<RunRecord>& rows, std::string& error);
    // The same run (configuration and seed) twice is an overlap of shards: false.
    static bool checkUnique(const std::vector<RunRecord>& sortedRows, std::string& error);
};
