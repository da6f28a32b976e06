/*
 * Paints a one-line progress bar that overwrites itself in place. Each advance() counts an item
 * and, once the start delay and the redraw interval have both passed, has draw() print what
 * progressText() builds. clear() wipes the line only while shown_ says one is on the screen.
 */
#include "progress.h"

#include <cstdio>

namespace ostrel::detect {

namespace {

constexpr auto redrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t barWidth = 30;
constexpr std::size_t terminalColumns = 79;

}  // namespace

Progress::Progress(std::size_t total, std::FILE *out, bool toTerminal,
                   std::chrono::milliseconds delay)
    : total_(total), out_(out), enabled_(toTerminal && total > 1), delay_(delay) {}

void Progress::advance(const std::string &name) {
  // Counted before the early returns, so a skipped redraw loses no item.
  ++done_;
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < delay_ || now - lastDraw_ < redrawInterval) return;
  lastDraw_ = now;
  draw(name);
}

void Progress::draw(const std::string &name) {
  std::fprintf(out_, "\r\x1b[K%s", progressText(done_, total_, name, terminalColumns).c_str());
  std::fflush(out_);
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  std::fprintf(out_, "\r\x1b[K");
  std::fflush(out_);
  shown_ = false;
}

std::string progressText(std::size_t done, std::size_t total, const std::string &name,
                         std::size_t columns) {
  // 3 of 10 fills 30 * 3 / 10 = 9 cells. done must not exceed total, or the unsigned barWidth -
  // filled wraps.
  const std::size_t filled = total == 0 ? barWidth : barWidth * done / total;
  std::string text = "[";
  text.append(filled, '#').append(barWidth - filled, ' ');
  text += "] ";
  text += std::to_string(done);
  text += "/";
  text += std::to_string(total);
  text += " ";
  if (text.size() >= columns) return text.substr(0, columns);
  // Keep the end of a long name: it tells the files apart.
  const std::size_t room = columns - text.size();
  if (name.size() > room && room < 8) return text;
  if (name.size() <= room) return text + name;
  // With room 20, a 50-character name becomes "..." and its last 17 characters.
  return text.append("...").append(name, name.size() - (room - 3), std::string::npos);
}

}  // namespace ostrel::detect
