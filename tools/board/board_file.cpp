/*
 * Turns a board layout into JSON text and reads such text back into markers, unit and page size.
 * readBoardFile loads the bytes and hands them to parseBoardJson, which stops at the first fault
 * and describes it in `problem`. Look at `problem` before using the rest: markers accepted ahead
 * of a faulty one stay in the result.
 */
#include "board_file.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace ostrel::board {

namespace {

using json = nlohmann::ordered_json;

std::string fileText(const std::string &path, bool &read) {
  std::ifstream in(path, std::ios::binary);
  // Taken straight after opening, so it tells only whether the file opened. An empty file counts
  // as read and is then turned down by the parser.
  read = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Leaves `value` untouched when the key is absent or holds something other than a number, such as
// "12" in quotes.
bool finiteNumber(const json &object, const char *key, double &value) {
  const auto at = object.find(key);
  if (at == object.end() || !at->is_number()) return false;
  value = at->get<double>();
  return std::isfinite(value);
}

}  // namespace

std::string boardJson(const BoardLayout &b) {
  json markers = json::array();
  for (const ostrel_board_marker &m : b.markers) {
    markers.push_back({{"id", m.id}, {"x", m.x}, {"y", m.y}, {"side", m.side}});
  }
  json out = {{"unit", b.unit},    {"columns", b.columns}, {"rows", b.rows},
              {"side", b.side},    {"gap", b.gap},         {"quiet_zone", b.quietZone},
              {"pitch", b.pitch},  {"width", b.width},     {"height", b.height},
              {"markers", markers}};
  // Only layouts fitted to a page have a page name; a picture's JSON has no such key.
  if (!b.page.empty()) out["page"] = b.page;
  return out.dump(1) + "\n";
}

BoardFile parseBoardJson(const std::string &text) {
  BoardFile file;
  // The false turns exceptions off: malformed text yields a discarded value, tested next.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    file.problem = "not a board layout: no JSON object (ostrel-marker --board writes one)";
    return file;
  }
  const auto markers = doc.find("markers");
  if (markers == doc.end() || !markers->is_array() || markers->empty()) {
    file.problem = "not a board layout: no \"markers\" list";
    return file;
  }
  if (const auto unit = doc.find("unit"); unit != doc.end() && unit->is_string())
    file.unit = unit->get<std::string>();
  // Width and height are taken as a pair. If either is missing or not above 0, both stay 0 and the
  // file is still usable.
  double width = 0, height = 0;
  if (finiteNumber(doc, "width", width) && finiteNumber(doc, "height", height) && width > 0 &&
      height > 0)
    file.width = width, file.height = height;
  std::array<bool, OSTREL_MARKER_IDS> held{};
  for (std::size_t i = 0; i < markers->size(); ++i) {
    const json &m = (*markers)[i];
    const std::string which = "marker " + std::to_string(i + 1) + " of the layout";
    double id = 0, x = 0, y = 0, side = 0;
    if (!m.is_object() || !finiteNumber(m, "id", id) || !finiteNumber(m, "x", x) ||
        !finiteNumber(m, "y", y) || !finiteNumber(m, "side", side)) {
      file.problem = which + " needs the numbers id, x, y and side";
      return file;
    }
    // The id is read as a double, so 3.0 passes and 3.5 does not. This has to come before the
    // casts below, which index `held` with it.
    if (id != std::floor(id) || id < 0 || id >= OSTREL_MARKER_IDS) {
      file.problem = which + ": its id must be a whole number from 0 to 255";
      return file;
    }
    if (held[static_cast<std::size_t>(id)]) {
      file.problem = which + ": id " + std::to_string(static_cast<int>(id)) +
                     " is on the board twice (each id once)";
      return file;
    }
    held[static_cast<std::size_t>(id)] = true;
    if (!(side > 0)) {
      file.problem = which + ": its side must be above 0";
      return file;
    }
    file.markers.push_back({static_cast<std::int32_t>(id), x, y, side});
  }
  return file;
}

BoardFile readBoardFile(const std::string &path) {
  bool read = false;
  const std::string text = fileText(path, read);
  if (!read) {
    BoardFile file;
    file.problem = "cannot read " + path;
    return file;
  }
  BoardFile file = parseBoardJson(text);
  // parseBoardJson knows no file name, so the path is put in front here.
  if (!file.problem.empty()) file.problem = path + ": " + file.problem;
  return file;
}

}  // namespace ostrel::board
