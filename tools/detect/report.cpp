#include "report.h"

#include <cstdio>

namespace ostrel::detect {

namespace {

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

std::string textLine(const FileResult &r) {
  const std::string subject = textSubject(r);
  if (!r.error.empty()) return subject + ": error: " + r.error;
  if (!r.corners) return subject + ": no marker";
  return subject + ": marker outer" + textCorners(*r.corners, 0) + " inner" +
         textCorners(*r.corners, 4);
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
  if (!r.error.empty()) return out + ",\"error\":" + jsonString(r.error) + "}";
  out += ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height);
  if (!r.corners) {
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
