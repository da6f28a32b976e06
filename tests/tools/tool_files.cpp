/*
 * Gives tests a scratch folder, whole-file reads and writes, and a way to run a program through
 * the shell. run() uses the rest: it sends both output streams into a folder of its own and reads
 * them back before that folder goes. No stream error is raised here, so a file that cannot be
 * opened simply reads as empty.
 */
#include "tool_files.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace ostrel::tooltest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "ostrel-tools-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

void writeFile(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string &path, const std::string &text) {
  writeFile(path, Bytes(text.begin(), text.end()));
}

Bytes readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

std::string quoted(const std::string &s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      // Closes the quote, adds an escaped one and reopens: it's becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q.append("'");
}

std::string slurp(const std::string &path) {
  const Bytes b = readFile(path);
  return std::string(b.begin(), b.end());
}

}  // namespace

RunResult run(const std::string &program, const std::vector<std::string> &arguments,
              const std::string &input) {
  TempDir capture;
  std::string command = quoted(program);
  for (const std::string &a : arguments) command.append(" ").append(quoted(a));
  command.append(" <").append(input.empty() ? "/dev/null" : quoted(input));
  command.append(" >").append(quoted(capture.path("out")));
  command.append(" 2>").append(quoted(capture.path("err")));
  const int raw = std::system(command.c_str());
  RunResult r;
  // system() returns a wait status, not an exit code: on Linux an exit with 3 arrives as 768.
  r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(capture.path("out"));
  r.err = slurp(capture.path("err"));
  return r;
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace ostrel::tooltest
