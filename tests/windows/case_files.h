// Reading and writing the case folder's text files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "case_set.h"

namespace ostrel::windows {

// Writes the calls, one line each, in the format the Windows host reads.
bool writeCalls(const std::string &path, const std::vector<Call> &calls);

// One line per find: id, result, outX[0..7], outY[0..7].
bool writeResults(const std::string &path, const std::vector<FindResult> &results);

// Reads a results file; false when it cannot be opened or a line is malformed.
// A repeated id is reported through `duplicates`.
bool readResults(const std::string &path, std::map<int, FindResult> &results, int &duplicates);

}  // namespace ostrel::windows
