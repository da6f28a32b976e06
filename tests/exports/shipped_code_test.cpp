// What ships is what runs: the straightforward stages that only check the
// fast paths live in reference/, and the shipped library (shared, or the
// static archive of a static build) defines none of them, under any
// namespace inside ostrel. Read from the library's symbol table with nm.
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

// Whether `name` is a function `function` of namespace ostrel or of one
// nested in it: "ostrel::[...::]function(...".
bool namesFunction(const std::string &name, const std::string &function) {
  const std::string top = "ostrel::";
  const std::size_t paren = name.find('(');
  if (name.rfind(top, 0) != 0 || paren == std::string::npos) return false;
  const std::string qualified = name.substr(0, paren);
  for (char c : qualified)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ':') return false;
  const std::size_t last = qualified.rfind("::");
  return qualified.substr(last + 2) == function;
}

bool definesFunction(const std::vector<std::string> &names, const std::string &function,
                     std::string &found) {
  for (const std::string &name : names) {
    if (namesFunction(name, function)) {
      found = name;
      return true;
    }
  }
  return false;
}

TEST(ShippedCode, DefinesNoneOfTheStraightforwardStages) {
  const std::vector<std::string> names = definedNames();
  std::string found;
  // The symbol table is read: the pipeline that findPattern runs is there.
  ASSERT_TRUE(definesFunction(names, "runPipeline", found))
      << "no ostrel::runPipeline in the symbols of " << OSTREL_LIBRARY_PATH;
  for (const char *stage : {"toGray", "gaussianSmooth", "sobelMagnitude", "detectEdges", "dilate",
                            "erode", "findShapes", "traceContour"}) {
    EXPECT_FALSE(definesFunction(names, stage, found)) << "the library defines " << found;
  }
}

}  // namespace
