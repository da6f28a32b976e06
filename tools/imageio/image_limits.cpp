/*
 * Checks a claimed frame size against the library's limits and against the length of the file, and
 * words the refusal. An empty string means no objection.
 */
#include "image_limits.h"

#include <cstdio>

namespace ostrel::imageio {

std::string sizeProblem(long long width, long long height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) return "image has no pixels (" + size + ")";
  // The figures in both messages are written out, so they must change along with the constants.
  if (width > largestSide || height > largestSide) {
    return "image too large (" + size + "; at most 65535 pixels a side)";
  }
  // Sides within the limit can still be too much together: 30000 x 30000 takes 2700000000 bytes.
  // The product is safe in long long because both sides are bounded above.
  if (width * height * 3 > largestFrameBytes) {
    return "image too large (" + size + "; at most 715827882 pixels)";
  }
  return {};
}

std::string shortFileProblem(long long width, long long height, long long leastBytes,
                             long long fileBytes) {
  if (fileBytes >= leastBytes) return {};
  return "file too short for its size (" + std::to_string(width) + " x " + std::to_string(height) +
         " needs at least " + std::to_string(leastBytes) + " bytes, the file has " +
         std::to_string(fileBytes) + ")";
}

bool fileTooShort(long long width, long long height, long long leastBytes, long long fileBytes,
                  char *message, std::size_t messageSize) {
  const std::string problem = shortFileProblem(width, height, leastBytes, fileBytes);
  if (problem.empty()) return false;
  // The local string is gone once this returns, so a caller may then jump without skipping its
  // destructor.
  std::snprintf(message, messageSize, "%s", problem.c_str());
  return true;
}

}  // namespace ostrel::imageio
