// The identity code: 256 words pairwise at least 6 cells apart, id 0 the
// plain marker, and decoding that corrects up to 2 misread cells and refuses
// 3, from hard bits and from grey readings, sharp and blurred.
#include "core/marker_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "reference/id_hard_decoding.h"

namespace {

using ostrel::CellObservation;
using ostrel::decodeCells;
using ostrel::idCellCount;
using ostrel::markerCodewords;
using ostrel::markerIdCount;
using ostrel::reference::decodeCellBits;

std::uint16_t word(int id) { return markerCodewords[static_cast<std::size_t>(id)]; }

TEST(IdCode, Has256AscendingWordsFromThePlainMarkerToAllDark) {
  ASSERT_EQ(markerCodewords.size(), 256u);
  EXPECT_EQ(markerIdCount, 256);
  for (int id = 1; id < markerIdCount; ++id) EXPECT_LT(word(id - 1), word(id)) << id;
  EXPECT_EQ(word(0), 0x0000);  // no dark cell: every marker printed before ids
  EXPECT_EQ(word(255), 0xffff);
}

TEST(IdCode, AnyTwoWordsDifferInAtLeastSixCells) {
  int closest = 16;
  for (int a = 0; a < markerIdCount; ++a)
    for (int b = a + 1; b < markerIdCount; ++b)
      closest = std::min(closest, ostrel::reference::cellDistance(word(a), word(b)));
  EXPECT_EQ(closest, 6);
}

TEST(IdCode, WeightsAreThoseOfTheNordstromRobinsonCode) {
  std::map<int, int> weights;
  for (int id = 0; id < markerIdCount; ++id)
    ++weights[ostrel::reference::cellDistance(word(id), 0)];
  const std::map<int, int> expected{{0, 1}, {6, 112}, {8, 30}, {10, 112}, {16, 1}};
  EXPECT_EQ(weights, expected);
}

TEST(IdCode, CellsReadRowByRowFromTheDotCorner) {
  EXPECT_TRUE(ostrel::cellIsDark(0x8000, ostrel::cellIndex(0, 0)));
  EXPECT_FALSE(ostrel::cellIsDark(0x8000, ostrel::cellIndex(0, 1)));
  EXPECT_TRUE(ostrel::cellIsDark(0x0800, ostrel::cellIndex(1, 0)));
  EXPECT_TRUE(ostrel::cellIsDark(0x0001, ostrel::cellIndex(3, 3)));
}

TEST(IdCode, IdOfCodewordInvertsTheTable) {
  for (int id = 0; id < markerIdCount; ++id)
    EXPECT_EQ(ostrel::reference::idOfCodeword(word(id)), id);
  int none = 0;
  for (int w = 0; w < 65536; ++w)
    none += ostrel::reference::idOfCodeword(static_cast<std::uint16_t>(w)) < 0;
  EXPECT_EQ(none, 65536 - 256);
}

// Every id with every set of up to three cells flipped.
TEST(HardDecoding, CorrectsOneAndTwoMisreadCellsAndRefusesThree) {
  for (int id = 0; id < markerIdCount; ++id) {
    ASSERT_EQ(decodeCellBits(word(id)), id);
    for (int a = 0; a < 16; ++a) {
      const auto one = static_cast<std::uint16_t>(word(id) ^ (1u << a));
      ASSERT_EQ(decodeCellBits(one), id) << id << " cell " << a;
      for (int b = a + 1; b < 16; ++b) {
        const auto two = static_cast<std::uint16_t>(one ^ (1u << b));
        ASSERT_EQ(decodeCellBits(two), id) << id << " cells " << a << " " << b;
        for (int c = b + 1; c < 16; ++c) {
          const auto three = static_cast<std::uint16_t>(two ^ (1u << c));
          ASSERT_EQ(decodeCellBits(three), -1) << id << " cells " << a << " " << b << " " << c;
        }
      }
    }
  }
}

// Readings of `bits` with ink darkness `ink` through a spread that keeps
// `centre` of a cell's ink on its own reading and passes `neighbour` to each
// of its four side neighbours.
CellObservation observe(std::uint16_t bits, double ink, double centre, double neighbour,
                        double offset = 0, double faintest = 0.45) {
  CellObservation o;
  o.faintestInk = faintest;
  for (int i = 0; i < idCellCount; ++i)
    for (int j = 0; j < idCellCount; ++j) {
      const int ri = i / 4, ci = i % 4, rj = j / 4, cj = j % 4;
      const int steps = std::abs(ri - rj) + std::abs(ci - cj);
      o.spread[i][j] = steps == 0 ? centre : steps == 1 ? neighbour : 0.0;
    }
  for (int i = 0; i < idCellCount; ++i) {
    double d = offset;
    for (int j = 0; j < idCellCount; ++j)
      if (ostrel::cellIsDark(bits, j)) d += ink * o.spread[i][j];
    o.darkness[i] = d;
  }
  return o;
}

// The faintest ink the reading allows is about the ring's darkness: black
// cells are never lighter than the grey ring printed beside them.
struct Picture {
  const char *name;
  double ink, centre, neighbour, offset, faintest;
};
const Picture pictures[] = {
    {"sharp black", 0.94, 1.0, 0.0, 0.0, 0.45},
    {"blurred black", 0.94, 0.7, 0.07, 0.0, 0.45},
    {"faded and blurred, lit unevenly", 0.5, 0.55, 0.1, 0.03, 0.25},
};

TEST(SoftDecoding, ReadsEveryIdInSharpAndBlurredPictures) {
  for (const Picture &p : pictures)
    for (int id = 0; id < markerIdCount; ++id) {
      const ostrel::IdReading r =
          decodeCells(observe(word(id), p.ink, p.centre, p.neighbour, p.offset, p.faintest));
      ASSERT_EQ(r.id, id) << p.name;
      EXPECT_EQ(r.disagreements, 0) << p.name << " " << id;
      if (id > 0 && id < 255) {  // all dark: ink and offset are one
        EXPECT_NEAR(r.ink, p.ink, 1e-9) << p.name << " " << id;
      }
    }
}

// Cells misread on purpose: each reads what it would read were it of the
// opposite shade (a smudge, a speck, a glint over that cell alone).
CellObservation misread(int id, const Picture &p, std::initializer_list<int> cells) {
  CellObservation o = observe(word(id), p.ink, p.centre, p.neighbour, p.offset, p.faintest);
  for (int c : cells)
    o.darkness[c] += (ostrel::cellIsDark(word(id), c) ? -1 : 1) * p.ink * p.centre;
  return o;
}

TEST(SoftDecoding, CorrectsOneAndTwoMisreadCellsAndRefusesThree) {
  for (const Picture &p : pictures)
    for (int id = 0; id < markerIdCount; id += 3) {
      for (int a = 0; a < 16; ++a) {
        ASSERT_EQ(decodeCells(misread(id, p, {a})).id, id) << p.name << " cell " << a;
        const int b = (a + 5) % 16, c = (a + 11) % 16;
        ASSERT_EQ(decodeCells(misread(id, p, {a, b})).id, id) << p.name << " " << a << " " << b;
        const ostrel::IdReading three = decodeCells(misread(id, p, {a, b, c}));
        ASSERT_EQ(three.id, -1) << p.name << " " << id << ": " << a << " " << b << " " << c
                                << " read as " << three.best;
      }
    }
}

// Readings halfway between two ids (the cells where they differ at half
// the ink of the cells they share) are refused. (Without any ink to compare
// with, half-dark cells on paper are merely faint ink.)
TEST(SoftDecoding, RefusesReadingsHalfwayBetweenTwoIds) {
  int pairs = 0;
  for (int a = 1; a < markerIdCount; a += 7)
    for (int b = a + 1; b < markerIdCount; ++b) {
      if (ostrel::reference::cellDistance(word(a), word(b)) != 6) continue;
      CellObservation o = observe(word(a), 0.9, 1.0, 0.0);
      for (int i = 0; i < idCellCount; ++i)
        if (ostrel::cellIsDark(word(a), i) != ostrel::cellIsDark(word(b), i)) o.darkness[i] = 0.45;
      EXPECT_EQ(decodeCells(o).id, -1) << a << " and " << b;
      ++pairs;
    }
  EXPECT_GT(pairs, 100);
}

}  // namespace
