/*
 * Works out where each marker of a printed or pictured board goes, and reads the page size such a
 * board is fitted to. layOutBoard checks the request first, then derives quiet zone, pitch and
 * overall extent, fits those to a page or to the picture limit, and only then places the markers.
 * A refused request comes back without a layout but with a message for the user. Lengths are
 * pixels for a picture and millimetres otherwise.
 */
#include "board_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/marker_design.h"

namespace ostrel::board {

namespace {

// `value` as the user would write it: 2.5, 300, 0.125.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string lower(std::string text) {
  // tolower is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// How far the dot reaches beyond the outer square, in units of its side.
double dotReach() { return -markerDesign.dotOffset() + markerDesign.dotRadius; }

// The board's extent: its markers, the gaps and the quiet zones round the
// outermost markers.
double extent(int count, double side, double quiet, double gap) {
  // Neighbours are separated by two quiet zones and a gap, and one more quiet zone closes each
  // end. Three markers of side 40 with quiet zone 5 and gap 2 take 120 + 2 * 12 + 10 = 154.
  return count * side + (count - 1) * (2 * quiet + gap) + 2 * quiet;
}

std::string sizeText(double width, double height, const char *unit) {
  return number(width) + " x " + number(height) + " " + unit;
}

}  // namespace

// Takes a known name in any letter case, or width and height joined by an x. The result is always
// portrait, shorter edge first: "300x200" gives width 200 and height 300, with the name kept as
// typed.
std::optional<PageSize> pageSize(const std::string &text) {
  const std::string name = lower(text);
  static const PageSize known[] = {{"A3", 297, 420},
                                   {"A4", 210, 297},
                                   {"A5", 148, 210},
                                   {"letter", 215.9, 279.4},
                                   {"legal", 215.9, 355.6}};
  for (const PageSize &p : known) {
    if (lower(p.name) == name) return p;
  }
  const std::size_t x = name.find('x');
  if (x == std::string::npos) return std::nullopt;
  const std::string w = name.substr(0, x), h = name.substr(x + 1);
  char *end = nullptr;
  const double width = std::strtod(w.c_str(), &end);
  // strtod stops at the first character it cannot use, so anything left over, as in "210mm",
  // refuses the text.
  if (w.empty() || *end != '\0') return std::nullopt;
  const double height = std::strtod(h.c_str(), &end);
  if (h.empty() || *end != '\0') return std::nullopt;
  if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)))
    return std::nullopt;
  return PageSize{text, std::min(width, height), std::max(width, height)};
}

double boardQuietZone(double side, bool pixels) {
  const double quiet = side * markerDesign.quietZone;
  // A picture's quiet zone is rounded up to whole pixels, and is at least wide enough for the dot
  // plus one pixel beyond it.
  return pixels ? std::max(std::ceil(quiet), std::ceil(dotReach() * side + 1)) : quiet;
}

LaidOut layOutBoard(const BoardRequest &r) {
  const char *unit = r.pixels ? "px" : "mm";
  // Checked before the multiplication below, which keeps `count` to 4096 at most.
  if (r.columns < 1 || r.rows < 1 || r.columns > 64 || r.rows > 64)
    return {std::nullopt, "a board has 1 to 64 columns and rows"};
  const int count = r.columns * r.rows;
  // Ids are consecutive, so the last one is firstId + count - 1. Eight markers from id 250 would
  // end at 257 and are refused.
  if (r.firstId < 0 || r.firstId + count > OSTREL_MARKER_IDS) {
    return {std::nullopt, "the board's " + number(count) + " markers take ids " +
                              number(r.firstId) + " to " + number(r.firstId + count - 1) +
                              "; ids run from 0 to " + number(OSTREL_MARKER_IDS - 1)};
  }
  // Written as a negation so that NaN, which fails every comparison, is refused too; the gap check
  // does the same.
  if (!(r.side > 0) || !std::isfinite(r.side))
    return {std::nullopt, "the markers' side must be above 0"};
  if (!(r.gap >= 0) || !std::isfinite(r.gap)) {
    return {std::nullopt,
            "--gap " + number(r.gap) +
                ": the gap is the plain paper between neighbouring markers' quiet zones, 0 or "
                "more (below 0 a marker's quiet zone would reach into its neighbour's ring)"};
  }
  if (r.pixels) {
    if (r.side != std::floor(r.side) || r.gap != std::floor(r.gap))
      return {std::nullopt, "a picture's --size and --gap are whole numbers of pixels"};
    if (r.side < 16) return {std::nullopt, "a picture's markers are at least 16 pixels wide"};
  }
  BoardLayout b;
  b.unit = unit;
  b.columns = r.columns, b.rows = r.rows;
  b.side = r.side, b.gap = r.gap;
  b.quietZone = boardQuietZone(r.side, r.pixels);
  // Centre to centre distance of neighbours, the same step that extent() counts between markers:
  // 40 + 2 * 5 + 2 = 52.
  b.pitch = r.side + 2 * b.quietZone + r.gap;
  const double wide = extent(r.columns, r.side, b.quietZone, r.gap);
  const double high = extent(r.rows, r.side, b.quietZone, r.gap);
  const std::string described = "a " + number(r.columns) + " x " + number(r.rows) + " board of " +
                                number(r.side) + " " + unit + " markers with " + number(r.gap) +
                                " " + unit + " gaps is " + sizeText(wide, high, unit) +
                                " with its quiet zones";
  // These stay 0 for a picture, which is exactly as large as the board; a page gets margins that
  // centre it.
  double left = 0, top = 0;
  if (r.pixels) {
    if (wide > 16384 || high > 16384) {
      return {std::nullopt, described +
                                "; a picture is at most 16384 pixels wide and high: "
                                "fewer markers, or a smaller --size or --gap"};
    }
    b.width = wide, b.height = high;
  } else {
    // The markers and their dots, which must stay clear of the unprinted edge.
    const double inkWide = wide - 2 * (b.quietZone - dotReach() * r.side);
    const double inkHigh = high - 2 * (b.quietZone - dotReach() * r.side);
    // Two conditions: the board with its quiet zones must fit the whole page, while the ink alone
    // must also keep printerMargin from the edges. Quiet zones are blank, so they may run into
    // that margin.
    auto fits = [&](double pageWidth, double pageHeight) {
      return wide <= pageWidth && high <= pageHeight && inkWide <= pageWidth - 2 * printerMargin &&
             inkHigh <= pageHeight - 2 * printerMargin;
    };
    const PageSize &p = r.page;
    // Portrait is tried first, so a board that fits both ways is laid out upright.
    if (fits(p.width, p.height)) {
      b.width = p.width, b.height = p.height, b.page = p.name + " portrait";
    } else if (fits(p.height, p.width)) {
      b.width = p.height, b.height = p.width, b.page = p.name + " landscape";
    } else {
      return {std::nullopt,
              described + "; the page (" + p.name + ", " + sizeText(p.width, p.height, "mm") +
                  ", either way round) must hold that, with the markers " + number(printerMargin) +
                  " mm inside its edges: fewer markers, a smaller --size or --gap, or a larger "
                  "--page"};
    }
    left = (b.width - wide) / 2, top = (b.height - high) / 2;
  }
  for (int row = 0; row < r.rows; ++row) {
    for (int column = 0; column < r.columns; ++column) {
      ostrel_board_marker m;
      // Ids run along each row, then down. With firstId 10 and 3 columns, row 1, column 2 gets 10
      // + 3 + 2 = 15.
      m.id = r.firstId + row * r.columns + column;
      // The centre of the marker, half a side in from its quiet zone. The 154 wide board above on
      // a 210 wide page has left = 28, so its centres are at 53, 105 and 157.
      m.x = left + b.quietZone + r.side / 2 + column * b.pitch;
      m.y = top + b.quietZone + r.side / 2 + row * b.pitch;
      m.side = r.side;
      b.markers.push_back(m);
    }
  }
  return {b, {}};
}

}  // namespace ostrel::board
