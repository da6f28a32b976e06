/*
 * Turns a FileResult into report text, textLine() for people and jsonLine() for programs. Both
 * make the same choices in the same order: first the subject, then an error, which ends the
 * output, then either the validated markers or the plain corners. The small helpers return string
 * pieces that these two join. No state is kept between calls, and no final newline is added.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrel::detect {

namespace {

// Corners holds eight points in a row, so first = 0 gives the outer four and first = 4 the inner
// four.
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
  if (r.frame < 0) return r.path;
  char when[64];
  std::snprintf(when, sizeof when, " frame %ld at %.3f s", r.frame, r.seconds);
  return r.path + when;
}

}  // namespace

namespace {

// Patterns may use fewer than three values, since printf ignores surplus arguments; that is why
// callers pass a spare 0. The values must be doubles, and text beyond 95 characters is cut.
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
    out += format(i ? ",[%.3f,%.3f]" : "[%.3f,%.3f]", points[i].x, points[i].y);
  }
  return out + "]";
}

std::string textPose(const MarkerPose &pose) {
  const std::array<double, 3> r = rotationVector(pose.rotation);
  const auto &t = pose.translation;
  return " pose translation" + format(" (%.4g,%.4g,%.4g)", t[0], t[1], t[2]) + " rotation" +
         format(" (%.4f,%.4f,%.4f)", r[0], r[1], r[2]) +
         format(" error %.2f px", pose.reprojectionError, 0);
}

std::string jsonPose(const MarkerPose &pose) {
  std::string out = "{\"rotation\":[";
  // Nine significant digits keep the matrix precise enough to compute with, unlike the rounded
  // rotation vector of the text report.
  for (std::size_t i = 0; i < 9; ++i) out += format(i ? ",%.9g" : "%.9g", pose.rotation[i], 0);
  out += "],\"translation\":[";
  for (std::size_t i = 0; i < 3; ++i) out += format(i ? ",%.9g" : "%.9g", pose.translation[i], 0);
  return out + "]" + format(",\"reprojection_error\":%.4g}", pose.reprojectionError, 0);
}

std::string textMarker(const ValidatedMarker &m) {
  std::string out = format("marker score %.3f outer", m.score, 0) + textPoints(m.outer) + " inner" +
                    textPoints(m.inner);
  if (m.pose) out += textPose(*m.pose);
  return out;
}

std::string jsonMarkers(const std::vector<ValidatedMarker> &markers) {
  std::string out = ",\"markers\":[";
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const ValidatedMarker &m = markers[i];
    out += (i ? ",{" : "{") + format("\"score\":%.4f", m.score, 0) +
           ",\"outer\":" + jsonPoints(m.outer) + ",\"inner\":" + jsonPoints(m.inner);
    if (m.pose) out += ",\"pose\":" + jsonPose(*m.pose);
    out += "}";
  }
  return out + "]";
}

}  // namespace

std::string textLine(const FileResult &r) {
  const std::string subject = textSubject(r);
  // An error wins over anything else in the result, so the other fields need not be filled in when
  // it is set.
  if (!r.error.empty()) return subject + ": error: " + r.error;
  if (r.validated) {
    if (r.markers.empty()) return subject + ": no marker";
    std::string lines;
    for (const ValidatedMarker &m : r.markers) {
      if (!lines.empty()) lines += "\n";
      // The subject is repeated for each marker, so every line can be read or filtered by itself.
      lines += subject + ": " + textMarker(m);
    }
    return lines;
  }
  if (!r.corners) return subject + ": no marker";
  return subject + ": marker outer" + textCorners(*r.corners, 0) + " inner" +
         textCorners(*r.corners, 4);
}

// Takes the angle from the trace, which is 1 + 2 cos(angle), and the axis from the antisymmetric
// part of the matrix. That part vanishes at a half turn, where the axis has to come from the
// diagonal instead.
std::array<double, 3> rotationVector(const std::array<double, 9> &m) {
  const double trace = m[0] + m[4] + m[8];
  // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN; hence the
  // clamp.
  const double angle = std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0));
  // These differences equal 2 sin(angle) times the axis.
  const std::array<double, 3> skew{m[7] - m[5], m[2] - m[6], m[3] - m[1]};
  const double sine = std::sin(angle);
  // The factor angle / (2 sin(angle)) tends to 1/2 as the angle goes to 0; using the limit avoids
  // 0 / 0 for the identity.
  if (angle < 1e-9) return {skew[0] / 2, skew[1] / 2, skew[2] / 2};
  if (sine > 1e-6) {
    // A quarter turn about z has m[3] = 1 and m[1] = -1, so skew is (0, 0, 2), k is 1.5708 / 2 and
    // the result is (0, 0, 1.5708).
    const double k = angle / (2 * sine);
    return {skew[0] * k, skew[1] * k, skew[2] * k};
  }
  // Near a half turn: the axis from the diagonal, its signs from the largest.
  std::array<double, 3> axis{std::sqrt(std::max(0.0, (m[0] + 1) / 2)),
                             std::sqrt(std::max(0.0, (m[4] + 1) / 2)),
                             std::sqrt(std::max(0.0, (m[8] + 1) / 2))};
  // At a half turn m[1], m[2] and m[5] are twice the products xy, xz and yz of the axis parts.
  // Taking the largest part as positive, the sign of its product with another part is that part's
  // sign.
  if (axis[0] >= axis[1] && axis[0] >= axis[2]) {
    if (m[1] < 0) axis[1] = -axis[1];
    if (m[2] < 0) axis[2] = -axis[2];
  } else if (axis[1] >= axis[2]) {
    if (m[1] < 0) axis[0] = -axis[0];
    if (m[5] < 0) axis[2] = -axis[2];
  } else {
    if (m[2] < 0) axis[0] = -axis[0];
    if (m[5] < 0) axis[1] = -axis[1];
  }
  return {axis[0] * angle, axis[1] * angle, axis[2] * angle};
}

std::string jsonProfile(const std::vector<StageTime> &stages) {
  std::string json = ",\"profile\":{";
  char item[80];
  for (std::size_t i = 0; i < stages.size(); ++i) {
    std::snprintf(item, sizeof item, "%s\"%s\":%.4f", i ? "," : "", stages[i].stage.c_str(),
                  stages[i].milliseconds);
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
  // An error closes the object here, so such a line has neither a size nor a "found" field.
  if (!r.error.empty()) return out + ",\"error\":" + jsonString(r.error) + "}";
  out += ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height);
  if (r.validated) {
    out += r.markers.empty() ? ",\"found\":false" : ",\"found\":true";
    out += jsonMarkers(r.markers);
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

std::string profileText(const std::vector<StageTime> &stages) {
  std::string text;
  char item[80];
  for (std::size_t i = 0; i < stages.size(); ++i) {
    std::snprintf(item, sizeof item, "%s%s %.3f ms", i ? ", " : "", stages[i].stage.c_str(),
                  stages[i].milliseconds);
    text += item;
  }
  return text;
}

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes are negative and would pass the c < 0x20 test; as unsigned
    // they are 128 or more.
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
