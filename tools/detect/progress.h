// A progress bar on stderr for batches that take more than a moment. It shows
// only when stderr is a terminal, and only once half a second has passed, so
// quick runs and redirected output never see it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace ostrel::detect {

class Progress {
 public:
  // `out` is the stream the bar goes to and `toTerminal` whether it is a
  // terminal; the bar appears once `delay` has passed.
  Progress(std::size_t total, std::FILE *out, bool toTerminal,
           std::chrono::milliseconds delay = std::chrono::milliseconds(500));
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;
  ~Progress() { clear(); }

  // Call after each file; redraws at most ten times a second.
  void advance(const std::string &name);
  // Removes the bar from the screen (before other stderr output, and at the end).
  void clear();

 private:
  using Clock = std::chrono::steady_clock;

  void draw(const std::string &name);

  std::size_t total_;
  std::size_t done_ = 0;
  std::FILE *out_;
  bool enabled_;
  std::chrono::milliseconds delay_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_{};
};

// The bar's text for `done` of `total`, at most `columns` characters wide.
std::string progressText(std::size_t done, std::size_t total, const std::string &name,
                         std::size_t columns);

}  // namespace ostrel::detect
