// The shared library as a host sees it: loaded by path, the three functions
// and the detector functions found by their plain names, and nothing else of
// the library exported.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ostrel/ostrel.h"

namespace {

struct Library {
  void *handle = dlopen(OSTREL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle) dlclose(handle);
  }
};

std::vector<std::string> definedDynamicSymbols() {
  const std::string command = std::string(OSTREL_NM) + " -D --defined-only " + OSTREL_LIBRARY_PATH;
  std::vector<std::string> names;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    if (!name.empty()) names.push_back(name);
  }
  pclose(pipe);
  return names;
}

TEST(Exports, ThreeFunctionsByTheirPlainNames) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  using Init = void (*)(std::int32_t, std::int32_t);
  using Find = std::int32_t (*)(std::int32_t *, std::int32_t *, const std::uint8_t *, std::int32_t,
                                std::int32_t);
  using Finish = void (*)();
  auto init = reinterpret_cast<Init>(dlsym(lib.handle, "initOstrel"));
  auto find = reinterpret_cast<Find>(dlsym(lib.handle, "findPattern"));
  auto finish = reinterpret_cast<Finish>(dlsym(lib.handle, "finishOstrel"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(find, nullptr);
  ASSERT_NE(finish, nullptr);

  std::vector<std::uint8_t> image(40 * 30 * 3, 90);
  std::int32_t x[8] = {7, 7, 7, 7, 7, 7, 7, 7}, y[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  init(40, 30);
  EXPECT_EQ(find(x, y, image.data(), 40, 30), 0);
  finish();
  EXPECT_EQ(find(x, y, image.data(), 40, 30), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(x[i] + y[i], 14);
}

TEST(Exports, NothingElseOfTheLibraryIsVisible) {
  const std::vector<std::string> names = definedDynamicSymbols();
  ASSERT_FALSE(names.empty()) << "could not read the dynamic symbol table";
  const std::set<std::string> expected{"initOstrel",
                                       "findPattern",
                                       "finishOstrel",
                                       "ostrel_detector_create",
                                       "ostrel_detector_destroy",
                                       "ostrel_detector_memory",
                                       "ostrel_find_pattern",
                                       "ostrel_error_string",
                                       "ostrel_options_init",
                                       "ostrel_detect",
                                       "ostrel_detector_report",
                                       "ostrel_estimate_pose"};
  std::set<std::string> found;
  for (const std::string &name : names) {
    // Version nodes and the like carry no code of ours.
    if (name.rfind("OSTREL", 0) == 0 || name == "_init" || name == "_fini") continue;
    EXPECT_TRUE(expected.count(name)) << "unexpected export: " << name;
    found.insert(name);
  }
  EXPECT_EQ(found, expected);

  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  EXPECT_EQ(dlsym(lib.handle, "_ZN6ostrel6toGrayEPKhPhii"), nullptr);
}

}  // namespace
