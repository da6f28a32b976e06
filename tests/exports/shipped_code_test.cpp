// What ships is what runs: the straightforward stages that only check the
// fast paths live in reference/, what only tests use lives with the tests,
// and the shipped library (shared, or the static archive of a static build)
// defines none of it, under any namespace inside ostrel. Read from the
// library's symbol table with nm.
//
// The calibration and board pose of src/calib are not reached from an
// exported function yet (their C entry points are still to come); they are
// not dead code and are not listed here.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The demangled names of the symbols the library defines, local ones too.
std::vector<std::string> definedNames() {
  const std::string command = std::string(OSTREL_NM) + " -C --defined-only " + OSTREL_LIBRARY_PATH;
  std::vector<std::string> names;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[8192];
  while (fgets(line, sizeof line, pipe)) {
    // "address type name"; a static archive also names each member ("x.o:").
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t type = text.find(' ');
    if (type == std::string::npos || type + 3 > text.size()) continue;
    names.push_back(text.substr(type + 3));
  }
  pclose(pipe);
  return names;
}

// The parameters of a demangled function name, "name(a, b<c, d>)": how
// many there are at the top level of the parentheses.
int parameterCount(const std::string &name, std::size_t open) {
  int depth = 0, count = 0;
  bool any = false;
  for (std::size_t i = open + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '(' || c == '<' || c == '[') ++depth;
    if (c == ')' || c == '>' || c == ']') {
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && c == ',') ++count;
    if (c != ' ') any = true;
  }
  return any ? count + 1 : 0;
}

// A function that must not be in the library: its name, with the classes
// or namespaces inside ostrel it sits in ("FilterRows::release"), and,
// for an overload whose sibling ships, its number of parameters.
struct Unshipped {
  const char *function;
  int parameters = -1;  // -1: any
};

// Whether `name` is that function, in namespace ostrel or one nested in it:
// "ostrel::[...::]function(...".
bool namesFunction(const std::string &name, const Unshipped &unshipped) {
  const std::string top = "ostrel::";
  const std::size_t paren = name.find('(');
  if (name.rfind(top, 0) != 0 || paren == std::string::npos) return false;
  const std::string qualified = name.substr(0, paren);
  for (char c : qualified)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ':') return false;
  const std::string tail = std::string("::") + unshipped.function;
  if (qualified.size() < tail.size() ||
      qualified.compare(qualified.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  return unshipped.parameters < 0 || parameterCount(name, paren) == unshipped.parameters;
}

bool definesFunction(const std::vector<std::string> &names, const Unshipped &unshipped,
                     std::string &found) {
  for (const std::string &name : names) {
    if (namesFunction(name, unshipped)) {
      found = name;
      return true;
    }
  }
  return false;
}

TEST(ShippedCode, DefinesNothingThatOnlyTestsUse) {
  const std::vector<std::string> names = definedNames();
  std::string found;
  // The symbol table is read: the pipeline that findPattern runs is there,
  // and so are the shipped siblings of the overloads listed below.
  for (const Unshipped shipped :
       {Unshipped{"runPipeline"}, Unshipped{"reduceCorners", 3}, Unshipped{"matchCorners", 3},
        Unshipped{"followEdge", 10}, Unshipped{"pairShapes", 3}}) {
    ASSERT_TRUE(definesFunction(names, shipped, found))
        << "no ostrel::" << shipped.function << " in the symbols of " << OSTREL_LIBRARY_PATH;
  }
  const Unshipped unshipped[] = {
      // The straightforward stages (reference/).
      {"toGray"},
      {"gaussianSmooth"},
      {"sobelMagnitude"},
      {"detectEdges"},
      {"dilate"},
      {"erode"},
      {"findShapes"},
      {"traceContour"},
      {"rotatePoints"},
      // The contour search's closing rule for any measurement (reference/).
      {"findPendingAt"},
      {"pushSurvivors"},
      {"pendingAt"},
      {"pushEverySurvivor"},
      // The shape measurement with a scratch of its own (reference/).
      {"measureShape"},
      {"acceptLoop"},
      // The grey of one row in any layout, the fused chain writing a plane
      // instead of the trace buffer, and its rows given back.
      {"greyRow"},
      {"runFusedFilters"},
      {"FilterRows::release"},
      // The step rule looked up by offset; the tests read the table itself.
      {"stepCode"},
      // Overloads with scratch lists of their own; the library's callers keep
      // theirs from call to call.
      {"reduceCorners", 2},
      {"matchCorners", 2},
      {"followEdge", 9},
      {"orientCorners", 5},
      {"pairShapes", 4},
      // The portable functions evaluated in full: a FirstAttempt of
      // portableAtan and its kin.
      {"fullAtan"},
      {"fullAsin"},
      {"fullAcos"},
      // The id read from cells already judged dark or light; the detection
      // reads them from their grey levels (reference/id_hard_decoding.h).
      {"idOfCodeword"},
      {"cellDistance"},
      {"decodeCellBits"},
      // Matrix operations no stage uses (inverse is inline, for the test kit).
      {"transpose"},
      {"column"},
      {"inverse"}};
  for (const Unshipped &u : unshipped)
    EXPECT_FALSE(definesFunction(names, u, found)) << "the library defines " << found;
}

}  // namespace
