// ostrel-detect: finds the marker in image and video files and prints one
// line per image or video frame.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "batch.h"
#include "inputs.h"
#include "options.h"

namespace {

// Outranks the overlay status: when both kinds of failure occur, the run ends with 1.
constexpr int exitFileError = 1;
constexpr int exitUsage = 2;
constexpr int exitOverlayError = 3;

}  // namespace

int main(int argc, char **argv) {
  using namespace ostrel::detect;
  const ParsedOptions parsed = parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "ostrel-detect: %s\n\n%s", parsed.error.c_str(), usageText);
    return exitUsage;
  }
  // Batch keeps a reference to these options, so parsed has to live until the end of main.
  const Options &options = parsed.options;
  if (options.help) {
    std::fputs(usageText, stdout);
    return 0;
  }

  const InputList inputs = expandInputs(options.inputs);
  Batch batch(options, inputs, isatty(STDERR_FILENO) == 1);
  if (!options.overlay.empty()) {
    // Counts files after folders were expanded: one folder holding three images is three inputs
    // and needs an overlay folder.
    const OverlayTarget target = prepareOverlayTarget(options.overlay, inputs.files.size());
    if (!target.refusal.empty()) {
      batch.note(target.refusal);
      return exitUsage;
    }
    batch.setOverlayTarget(target);
  }
  for (const std::string &text : inputs.notes) batch.note(text);
  if (options.verbose) {
    for (const SkippedEntry &s : inputs.skipped) batch.note(s.path + ": skipped, " + s.why);
  } else if (!inputs.skipped.empty()) {
    const bool one = inputs.skipped.size() == 1;
    batch.note(std::to_string(inputs.skipped.size()) + (one ? " entry" : " entries") +
               " of the folders given skipped: no image or video (--verbose lists " +
               (one ? "it)" : "them)"));
  }

  // A folder that could not be listed makes the exit status 1, even if every file is fine.
  bool allUsable = inputs.unreadable.empty();
  for (const UnreadableFolder &folder : inputs.unreadable) {
    batch.reportUnreadable(folder.path, folder.error);
  }
  // process stands left of && so that it runs for each file; the other way round, the first
  // failure would skip all the files after it.
  for (const std::string &path : inputs.files) allUsable = batch.process(path) && allUsable;
  batch.finish();
  if (!allUsable) return exitFileError;
  return batch.overlayFailed() ? exitOverlayError : 0;
}
