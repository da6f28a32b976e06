// A marker's identity: a 4 x 4 grid of dark and light cells inside the
// white inner square, one cell a bit of a 16-bit codeword.
//
// The code is the (16, 256, 6) Nordstrom-Robinson code, built as the Gray
// map image of the octacode over the integers mod 4: every combination of
// the four generator rows below gives eight symbols, and each symbol becomes
// two bits (0 -> 00, 1 -> 01, 2 -> 11, 3 -> 10; the first symbol gives the
// word's two highest bits). Its 256 words differ pairwise in at least 6
// bits, the most any 16-bit code of 256 words achieves, so up to 2 misread
// cells are corrected and 3 are always noticed. The dot already fixes the
// marker's orientation, so the code needs no rotation invariance and every
// word is an id.
//
// Ids number the words in ascending numeric order: id 0 is the word 0x0000,
// a marker with no dark cell (the plain marker, every marker printed before
// ids existed), id 255 is 0xffff, every cell dark.
//
// Where the grid lies is the marker's design (core/marker_design.h).
// Cells: row r (0..3) runs along v, column c (0..3) along u in the marker's
// own square (corner 0, the dot's corner, at (0, 0); corner 1 at (0, 1);
// corner 3 at (1, 0)), and cell (r, c) holds bit 15 - (4 r + c) of the word:
// the word's highest bit is the cell at the dot's corner, read row by row.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace ostrel {

inline constexpr int markerIdCount = 256;
inline constexpr int idGridSide = 4;                         // cells along each side
inline constexpr int idCellCount = idGridSide * idGridSide;  // one bit each
// Two words differ in at least this many cells.
inline constexpr int idCodeDistance = 6;
// Misread cells the decoding corrects; one more is refused.
inline constexpr int idCorrectableCells = (idCodeDistance - 1) / 2;

namespace ids_detail {

// Rows of the octacode's generator over the integers mod 4.
inline constexpr int octacodeGenerator[4][8] = {{1, 0, 0, 0, 3, 1, 2, 1},
                                                {0, 1, 0, 0, 1, 2, 3, 1},
                                                {0, 0, 1, 0, 3, 3, 3, 2},
                                                {0, 0, 0, 1, 2, 3, 1, 1}};
// The Gray map of one symbol mod 4 to two bits.
inline constexpr std::uint16_t grayBits[4] = {0b00, 0b01, 0b11, 0b10};

constexpr std::array<std::uint16_t, markerIdCount> makeCodewords() {
  std::array<std::uint16_t, markerIdCount> words{};
  for (int combination = 0; combination < markerIdCount; ++combination) {
    int symbols[8] = {};
    for (int row = 0; row < 4; ++row) {
      const int factor = (combination >> (2 * row)) & 3;
      for (int k = 0; k < 8; ++k) symbols[k] += factor * octacodeGenerator[row][k];
    }
    std::uint16_t word = 0;
    for (int k = 0; k < 8; ++k)
      word = static_cast<std::uint16_t>((word << 2) | grayBits[symbols[k] & 3]);
    words[static_cast<std::size_t>(combination)] = word;
  }
  std::sort(words.begin(), words.end());
  return words;
}

}  // namespace ids_detail

// The codeword of each id, ascending.
inline constexpr std::array<std::uint16_t, markerIdCount> markerCodewords =
    ids_detail::makeCodewords();

inline constexpr int cellIndex(int row, int column) { return idGridSide * row + column; }

// Whether cell `cell` (4 r + c) of the marker with codeword `word` is dark.
inline constexpr bool cellIsDark(std::uint16_t word, int cell) {
  return ((word >> (idCellCount - 1 - cell)) & 1) != 0;
}

// ---- Soft decoding ---------------------------------------------------------

// What the reading of a marker's cells saw and how its picture spreads them.
// Darkness is 1 - grey / paper at a cell's reading point; a dark cell of ink
// darkness k with light cells round it reads k * spread[i][i], and every
// other dark cell j adds k * spread[i][j] (the camera's blur carries part of
// each cell's ink onto its neighbours' readings).
struct CellObservation {
  double darkness[idCellCount] = {};
  double spread[idCellCount][idCellCount] = {};
  // The ink's darkness lies in [faintestInk, darkestInk]: a reading needs
  // dark cells clearly darker than paper.
  double faintestInk = 0.3, darkestInk = 1.1;
  // The paper inside may read a little lighter or darker than where it was
  // measured (uneven light): a common offset up to this much is allowed.
  double offsetLimit = 0.05;
};

struct IdReading {
  int id = -1;            // the decided id, or -1
  int best = 0;           // the best-fitting codeword's id, decided or not
  double cost = 0;        // sum of squared differences of the best fit
  double runnerUp = 0;    // the same for the second best codeword
  double ink = 0;         // the best fit's ink darkness
  double offset = 0;      // and its common offset
  int disagreements = 0;  // cells read nearer to the opposite shade than the best fit's
  double misfit = 0;      // the best fit's differences but for the largest (misread) ones
};

// The decision's thresholds.
struct SoftDecodeLimits {
  // The runner-up must fit worse by at least this many cells' worth of
  // difference (a cell's ink as its own reading shows it).
  double margin = 1.0;
  int disagreements = idCorrectableCells;
  // And the best fit itself must be close: but for the correctable number
  // of cells (misread ones), its differences add up to at most this many
  // cells' worth. Cells read off their places (a grid printed otherwise, a
  // map gone astray) fit no codeword that well.
  double misfit = 1.0;
};

// Compares the readings with every codeword's expected readings (each with
// the ink darkness and offset that fit it best, by the sum of absolute
// differences), picks the best, and decides its id when it fits closely
// enough, beats the runner-up by the margin and disagrees with at most the
// correctable number of cells.
IdReading decodeCells(const CellObservation &observation, const SoftDecodeLimits &limits = {});

}  // namespace ostrel
