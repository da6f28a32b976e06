// The shared library as a host sees it: loaded by path, the three functions
// and the detector functions found by their plain names, and nothing else of
// the library exported.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ostrel/ostrel.h"

namespace {

struct Library {
  // RTLD_NOW resolves the library's undefined functions during the load, so a missing dependency
  // fails here and not at some later call. RTLD_LOCAL keeps its names out of the global lookup,
  // which leaves dlsym on this handle as the way to reach them. A failed load leaves the handle
  // null, and the destructor then skips dlclose.
  void *handle = dlopen(OSTREL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle) dlclose(handle);
  }
};

std::vector<std::string> definedDynamicSymbols() {
  // The -D option reads the dynamic symbol table, the one a loader sees, and --defined-only drops
  // the names the library imports.
  const std::string command = std::string(OSTREL_NM) + " -D --defined-only " + OSTREL_LIBRARY_PATH;
  std::vector<std::string> names;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A line with fewer than three fields leaves `name` empty and is skipped.
    fields >> address >> type >> name;
    if (!name.empty()) names.push_back(name);
  }
  pclose(pipe);
  return names;
}

// The names of the functions the public headers declare: each declaration
// reads "OSTREL_CALL name(".
std::set<std::string> declaredFunctions() {
  std::set<std::string> names;
  for (const char *path : {OSTREL_HEADER_DIR "/ostrel.h", OSTREL_HEADER_DIR "/detector.h",
                           OSTREL_HEADER_DIR "/calibration.h"}) {
    // A header that can't be opened reads as empty text and adds no names.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string marker = "OSTREL_CALL";
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + marker.size())) {
      std::size_t i = at + marker.size();
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      const std::size_t start = i;
      while (i < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        ++i;
      // Only an identifier directly followed by a parenthesis counts: "OSTREL_CALL findPattern("
      // gives findPattern, while a mention of the macro in other text adds nothing.
      if (i > start && i < text.size() && text[i] == '(')
        names.insert(text.substr(start, i - start));
    }
  }
  return names;
}

TEST(Exports, ThreeFunctionsByTheirPlainNames) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  using Init = void (*)(std::int32_t, std::int32_t);
  using Find = std::int32_t (*)(std::int32_t *, std::int32_t *, const std::uint8_t *, std::int32_t,
                                std::int32_t);
  using Finish = void (*)();
  // dlsym returns an untyped address, so nothing checks these casts: the aliases above must be
  // kept in step with the header's signatures by hand.
  auto init = reinterpret_cast<Init>(dlsym(lib.handle, "initOstrel"));
  auto find = reinterpret_cast<Find>(dlsym(lib.handle, "findPattern"));
  auto finish = reinterpret_cast<Finish>(dlsym(lib.handle, "finishOstrel"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(find, nullptr);
  ASSERT_NE(finish, nullptr);

  std::vector<std::uint8_t> image(40 * 30 * 3, 90);
  // Every pair starts as 7 + 7 = 14, the sum checked at the end, after two searches that find
  // nothing.
  std::int32_t x[8] = {7, 7, 7, 7, 7, 7, 7, 7}, y[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  init(40, 30);
  EXPECT_EQ(find(x, y, image.data(), 40, 30), 0);
  finish();
  // Searching after the finish call must still return 0.
  EXPECT_EQ(find(x, y, image.data(), 40, 30), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(x[i] + y[i], 14);
}

TEST(Exports, NothingElseOfTheLibraryIsVisible) {
  const std::vector<std::string> names = definedDynamicSymbols();
  // Without this check a failed nm run would give an empty list, and the loop below would pass
  // without testing a name.
  ASSERT_FALSE(names.empty()) << "could not read the dynamic symbol table";
  // Exactly what the public headers declare.
  const std::set<std::string> expected = declaredFunctions();
  ASSERT_GE(expected.size(), 12u) << "could not read the public headers";
  std::set<std::string> found;
  for (const std::string &name : names) {
    // Version nodes and the like carry no code of ours.
    if (name.rfind("OSTREL", 0) == 0 || name == "_init" || name == "_fini") continue;
    EXPECT_TRUE(expected.count(name)) << "unexpected export: " << name;
    found.insert(name);
  }
  // The loop reports each extra export by name; this comparison also catches the opposite case, a
  // declared function that the library doesn't export.
  EXPECT_EQ(found, expected);

  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  // This is the mangled form of ostrel::toGray(unsigned char const*, unsigned char*, int, int), so
  // a C++ function inside the namespace must not be found either.
  EXPECT_EQ(dlsym(lib.handle, "_ZN6ostrel6toGrayEPKhPhii"), nullptr);
}

}  // namespace
