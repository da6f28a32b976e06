/*
 * Turns calls and find results into lines of text, and result lines back into a map keyed by id.
 * Fields are told apart by position alone, so the order in which writeResults prints them must
 * stay the order in which readResults takes them. Failures come back as false.
 */
#include "case_files.h"

#include <fstream>
#include <sstream>

namespace ostrel::windows {

bool writeCalls(const std::string &path, const std::vector<Call> &calls) {
  std::ofstream out(path);
  out << "# calls run in this order by the Linux library and by the Windows DLL\n";
  for (const Call &call : calls) {
    switch (call.kind) {
      case Call::Kind::init:
        out << "init " << call.width << ' ' << call.height << '\n';
        break;
      case Call::Kind::finish:
        out << "finish\n";
        break;
      case Call::Kind::find:
        out << "find " << call.id << ' ' << call.width << ' ' << call.height << ' ' << call.frame
            << ' ' << call.outputs << '\n';
        break;
    }
  }
  // Flushing first brings a failed open or write to light here; buffered text could otherwise fail
  // after the return.
  return static_cast<bool>(out.flush());
}

bool writeResults(const std::string &path, const std::vector<FindResult> &results) {
  std::ofstream out(path);
  for (const FindResult &r : results) {
    out << r.id << ' ' << r.result;
    for (std::int32_t v : r.outX) out << ' ' << v;
    for (std::int32_t v : r.outY) out << ' ' << v;
    out << '\n';
  }
  return static_cast<bool>(out.flush());
}

bool readResults(const std::string &path, std::map<int, FindResult> &results, int &duplicates) {
  std::ifstream in(path);
  if (!in) return false;
  duplicates = 0;
  std::string line;
  while (std::getline(in, line)) {
    // A CRLF file leaves its carriage return behind, because getline removes only the newline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream fields(line);
    FindResult r;
    fields >> r.id >> r.result;
    for (std::int32_t &v : r.outX) fields >> v;
    for (std::int32_t &v : r.outY) fields >> v;
    std::string rest;
    // Eighteen fields must parse, and a nineteenth word fails the line. Results of earlier lines
    // stay in the map.
    if (!fields || (fields >> rest)) return false;
    // emplace keeps the first result of an id.
    if (!results.emplace(r.id, r).second) ++duplicates;
  }
  return true;
}

}  // namespace ostrel::windows
