// A progress bar on stderr for batches that take more than a moment. It shows
// only when stderr is a terminal, and only once half a second has passed, so
// quick runs and redirected output never see it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace ostrel::detect {

class Progress {
 public:
  Progress(std::size_t total, bool toTerminal);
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
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_{};
};

// The bar's text for `done` of `total`, at most `columns` characters wide.
std::string progressText(std::size_t done, std::size_t total, const std::string &name,
                         std::size_t columns);

}  // namespace ostrel::detect
