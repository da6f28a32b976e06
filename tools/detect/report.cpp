/*
 * Builds the report for one FileResult, either as readable text or as a JSON object, by joining
 * short strings from small helpers. textLine and jsonLine are the two ways in: each looks at the
 * error first, then chooses between the validated markers and the plain corners. Both pose forms
 * take their digits from the same helpers, which keeps the two reports equal. No state is kept
 * between calls.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrel::detect {

namespace {

// The outer corners sit at indices 0 to 3 and the inner ones at 4 to 7, so `first` is 0 or 4. Each
// point brings its own leading space, which is why the label before it ends without one.
std::string textCorners(const Corners &c, int first) {
  std::string out;
  for (int i = first; i < first + 4; ++i) {
    out += " (";
    out += std::to_string(c.x[i]);
    out += ",";
    out += std::to_string(c.y[i]);
    out += ")";
  }
  return out;
}

std::string jsonCorners(const Corners &c, int first) {
  std::string out = "[";
  for (int i = first; i < first + 4; ++i) {
    if (i > first) out += ",";
    out += "[";
    out += std::to_string(c.x[i]);
    out += ",";
    out += std::to_string(c.y[i]);
    out += "]";
  }
  return out + "]";
}

}  // namespace

namespace {

// "PATH" for an image, "PATH frame N at S s" for a video's frame.
std::string textSubject(const FileResult &r) {
  // A negative index marks a still image. Frame 12 at 0.48 gives " frame 12 at 0.480 s" after the
  // path.
  if (r.frame < 0) return r.path;
  char when[64];
  std::snprintf(when, sizeof when, " frame %ld at %.3f s", r.frame, r.seconds);
  return r.path + when;
}

}  // namespace

namespace {

// The arguments are all doubles, so a pattern may hold only floating-point conversions, three at
// most. It may use fewer, since printf ignores surplus arguments. Text beyond 95 characters is
// cut.
std::string format(const char *pattern, double a, double b, double c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

std::string textPoints(const std::array<PointF, 4> &points) {
  std::string out;
  for (const PointF &p : points) out += format(" (%.2f,%.2f)", p.x, p.y);
  return out;
}

std::string jsonPoints(const std::array<PointF, 4> &points) {
  std::string out = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The separator is part of the pattern for every point but the first, so no comma trails
    // before the closing bracket.
    out += format(i ? ",[%.3f,%.3f]" : "[%.3f,%.3f]", points[i].x, points[i].y);
  }
  return out + "]";
}

// A pose's numbers as both reports print them: nine significant digits for
// the rotation and translation, four for the reprojection error.
std::string poseNumbers(const double *values, std::size_t count) {
  std::string out;
  // The 0 only fills the second value that format requires; the pattern doesn't print it.
  for (std::size_t i = 0; i < count; ++i) out += format(i ? ",%.9g" : "%.9g", values[i], 0);
  return out;
}

std::string errorNumber(const MarkerPose &pose) {
  return format("%.4g", pose.reprojectionError, 0);
}

std::string textPose(const MarkerPose &pose) {
  return " pose rotation (" + poseNumbers(pose.rotation.data(), 9) + ") translation (" +
         poseNumbers(pose.translation.data(), 3) + ") error " + errorNumber(pose) + " px";
}

std::string jsonPose(const MarkerPose &pose) {
  return "{\"rotation\":[" + poseNumbers(pose.rotation.data(), 9) + "],\"translation\":[" +
         poseNumbers(pose.translation.data(), 3) + "],\"reprojection_error\":" + errorNumber(pose) +
         "}";
}

std::string textMarker(const ValidatedMarker &m) {
  std::string out = "marker id " + std::to_string(m.id) + format(" score %.3f outer", m.score, 0) +
                    textPoints(m.outer) + " inner" + textPoints(m.inner);
  // The pose is optional for each marker, so lines with and without one can stand in the same
  // report.
  if (m.pose) out += textPose(*m.pose);
  return out;
}

std::string jsonMarkers(const std::vector<ValidatedMarker> &markers) {
  // The leading comma continues an object that already has members. With no markers the result is
  // still a valid empty array.
  std::string out = ",\"markers\":[";
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const ValidatedMarker &m = markers[i];
    // The brackets round the conditional are needed, because + binds more tightly than ?: does.
    out += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(m.id) +
           format(",\"score\":%.4f", m.score, 0) + ",\"outer\":" + jsonPoints(m.outer) +
           ",\"inner\":" + jsonPoints(m.inner);
    if (m.pose) out += ",\"pose\":" + jsonPose(*m.pose);
    out += "}";
  }
  return out + "]";
}

}  // namespace

std::string textLine(const FileResult &r) {
  const std::string subject = textSubject(r);
  // An error outranks any markers or corners that the result may also hold.
  if (!r.error.empty()) return subject + ": error: " + r.error;
  if (r.validated) {
    if (r.markers.empty()) return subject + ": no marker";
    std::string lines;
    for (const ValidatedMarker &m : r.markers) {
      // Newlines go between markers only, so the text ends without one, and every line repeats the
      // subject to be readable alone.
      if (!lines.empty()) lines += "\n";
      lines += subject + ": " + textMarker(m);
    }
    return lines;
  }
  if (!r.corners) return subject + ": no marker";
  return subject + ": marker outer" + textCorners(*r.corners, 0) + " inner" +
         textCorners(*r.corners, 4);
}

// Call names are written between the quotes as they are, not through jsonString, so they have to
// be plain names without quotes or backslashes.
std::string jsonProfile(const std::vector<Timing> &timings) {
  std::string json = ",\"profile\":{";
  char item[80];
  for (std::size_t i = 0; i < timings.size(); ++i) {
    std::snprintf(item, sizeof item, "%s\"%s\":%.4f", i ? "," : "", timings[i].call.c_str(),
                  timings[i].milliseconds);
    json += item;
  }
  return json + "}";
}

std::string jsonLine(const FileResult &r) {
  std::string out = "{\"file\":";
  out += jsonString(r.path);
  if (r.frame >= 0) {
    char when[64];
    std::snprintf(when, sizeof when, ",\"frame\":%ld,\"time\":%.6g", r.frame, r.seconds);
    out += when;
  }
  // The object is closed here, so an error entry has no size, "found" or "profile" members, though
  // a video frame keeps its index and time.
  if (!r.error.empty()) return out + ",\"error\":" + jsonString(r.error) + "}";
  out += ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height);
  if (r.validated) {
    out += r.markers.empty() ? ",\"found\":false" : ",\"found\":true";
    out += jsonMarkers(r.markers);
    // Written only when true; a reader should take a missing member as false.
    if (r.budgetSpent) out += ",\"budget_spent\":true";
  } else if (!r.corners) {
    out += ",\"found\":false";
  } else {
    out += ",\"found\":true,\"outer\":" + jsonCorners(*r.corners, 0) +
           ",\"inner\":" + jsonCorners(*r.corners, 4);
  }
  if (!r.profile.empty()) out += jsonProfile(r.profile);
  return out + "}";
}

std::string profileText(const std::vector<Timing> &timings) {
  std::string text;
  char item[80];
  for (std::size_t i = 0; i < timings.size(); ++i) {
    std::snprintf(item, sizeof item, "%s%s %.3f ms", i ? ", " : "", timings[i].call.c_str(),
                  timings[i].milliseconds);
    text += item;
  }
  return text;
}

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, bytes of UTF-8 names above 0x7f are negative and would pass the test
    // for control characters below. The cast keeps them at 128 or more.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += ch;  // bytes of UTF-8 names pass unchanged
    }
  }
  return out + "\"";
}

}  // namespace ostrel::detect
