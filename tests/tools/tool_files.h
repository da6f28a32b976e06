// Scratch folders, files and command runs for the tool tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::tooltest {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  std::string path(const std::string &name) const { return root_ + "/" + name; }
  const std::string &root() const { return root_; }

 private:
  std::string root_;
};

void writeFile(const std::string &path, const Bytes &bytes);
void writeFile(const std::string &path, const std::string &text);
Bytes readFile(const std::string &path);

struct RunResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` (each quoted for the shell), capturing
// stdout and stderr; stdin is empty, or the file `input` when one is named.
RunResult run(const std::string &program, const std::vector<std::string> &arguments,
              const std::string &input = "");

// The lines of `text`, without their newlines.
std::vector<std::string> lines(const std::string &text);

}  // namespace ostrel::tooltest
