// The layout of src/: a ground floor (core) that builds on nothing, the
// stages above it, the entry points (api) on top, and no folder that
// includes one on its own floor or a higher one. Read from the sources
// themselves, so that the rule stays true as files come and go:
//
//   core  <-  trace  <-  filters, contour  <-  shape, marker  <-  detect
//         <-  pose  <-  calib  <-  api
//
// Besides the floors, src/ includes only the public headers (ostrel/...)
// and the standard library, the vector intrinsics and the Windows API: no
// test, reference, tool or test kit header reaches the shipped library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> floors = {
    {"core", 0},   {"trace", 1},  {"filters", 2}, {"contour", 2}, {"shape", 3},
    {"marker", 3}, {"detect", 4}, {"pose", 5},    {"calib", 6},   {"api", 7},
};

// Headers in angle brackets that are not the C++ standard library's (whose
// names have no extension): the platforms' own, which the row kernels, the
// processor check and the DLL's entry need.
const std::set<std::string> platformHeaders = {"immintrin.h", "emmintrin.h", "wasm_simd128.h",
                                               "windows.h"};

struct Include {
  std::string file;  // relative to src/
  int line = 0;
  std::string target;
  bool quoted = false;
};

// The header a line includes ("x/y.h" quoted, or <y> in angle brackets),
// or false for any other line.
bool includeOn(const std::string &line, std::string &target, bool &quoted) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  const std::string word = "include";
  if (at == std::string::npos || line.compare(at, word.size(), word) != 0) return false;
  at = line.find_first_not_of(" \t", at + word.size());
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return false;
  quoted = line[at] == '"';
  const std::size_t end = line.find(quoted ? '"' : '>', at + 1);
  if (end == std::string::npos) return false;
  target = line.substr(at + 1, end - at - 1);
  return true;
}

std::vector<Include> includesOf(const fs::path &src) {
  std::vector<Include> found;
  for (const auto &entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      Include include{fs::relative(entry.path(), src).generic_string(), line, {}, false};
      if (includeOn(text, include.target, include.quoted)) found.push_back(include);
    }
  }
  return found;
}

// Why the include breaks the layout, or nothing.
std::string problemWith(const Include &include) {
  const std::string folder = include.file.substr(0, include.file.find('/'));
  const auto own = floors.find(folder);
  if (include.file.find('/') == std::string::npos || own == floors.end())
    return "lies in no floor of src/ (give its folder a floor here)";
  if (!include.quoted) {
    const std::string &name = include.target;
    if (name.find('.') == std::string::npos || platformHeaders.count(name)) return {};
    return "includes <" + name + ">, which is not the standard library's nor a platform's";
  }
  const std::size_t slash = include.target.find('/');
  if (slash == std::string::npos) return "includes \"" + include.target + "\" without its folder";
  const std::string top = include.target.substr(0, slash);
  if (top == "ostrel") return {};  // the public headers
  const auto other = floors.find(top);
  if (other == floors.end()) return "includes \"" + include.target + "\", from outside src/";
  if (top == folder) return {};
  if (other->second < own->second) return {};
  return "includes \"" + include.target + "\": " + top + " is not below " + folder;
}

TEST(SourceLayout, NoFolderOfSrcIncludesItsOwnFloorOrAHigherOne) {
  const std::vector<Include> includes = includesOf(fs::path(OSTREL_SOURCE_DIR) / "src");
  // The sources were read: every floor has files that include others.
  std::set<std::string> foldersSeen;
  for (const Include &include : includes)
    foldersSeen.insert(include.file.substr(0, include.file.find('/')));
  for (const auto &[folder, floor] : floors) EXPECT_TRUE(foldersSeen.count(folder)) << folder;
  for (const Include &include : includes) {
    const std::string problem = problemWith(include);
    EXPECT_TRUE(problem.empty()) << "src/" << include.file << ":" << include.line << " " << problem;
  }
}

// The rule itself, on includes made up for the purpose: what it lets
// through and what it refuses.
TEST(SourceLayout, TheRuleTellsDownwardFromUpwardIncludes) {
  const struct {
    Include include;
    bool allowed;
  } cases[] = {
      {{"pose/marker_pose.cpp", 1, "core/geometry.h", true}, true},
      {{"pose/marker_pose.cpp", 1, "pose/lens_model.h", true}, true},
      {{"api/pipeline.cpp", 1, "ostrel/ostrel.h", true}, true},
      {{"core/geometry.h", 1, "cmath", false}, true},
      {{"filters/filter_rows_avx2.cpp", 1, "immintrin.h", false}, true},
      {{"core/records.h", 1, "trace/trace_buffer.h", true}, false},          // up a floor
      {{"filters/filter_chain.h", 1, "contour/step_table.h", true}, false},  // same floor
      {{"pose/marker_pose.cpp", 1, "calib/board_pose.h", true}, false},
      {{"detect/detect_markers.cpp", 1, "reference/pipeline.h", true}, false},  // not src/
      {{"detect/detect_markers.cpp", 1, "support/points.h", true}, false},
      {{"core/geometry.h", 1, "geometry_helpers.h", true}, false},  // no folder
      {{"core/image_view.h", 1, "png.h", false}, false},            // a library's header
      {{"stray/file.cpp", 1, "core/geometry.h", true}, false},      // no floor
  };
  for (const auto &c : cases) {
    EXPECT_EQ(problemWith(c.include).empty(), c.allowed)
        << c.include.file << " including " << c.include.target;
  }
}

}  // namespace
