// The follower's step rule: from a pixel in a given sector round the anchor,
// which of its eight neighbours it may enter and in which sector that
// neighbour lies. The follower reads the table directly in its inner loop.
//
// Sector codes: where a pixel lies relative to the anchor of an exploration.
// 0 anchor, 1 straight below, 2 straight above, 3 straight left, 4 straight
// right, 5 lower left, 6 lower right, 7 upper left, 8 upper right.
#pragma once

namespace ostrel {

constexpr int sectorCount = 9;     // sector codes 0..8
constexpr int neighbourCount = 8;  // the neighbours of a pixel
constexpr signed char stepBarred = -1;
// Row for every state outside 0..8: it allows nothing.
constexpr int foreignStateRow = sectorCount;

// Rows: the current pixel's sector (and one row for any other state).
// Columns: the neighbours in the order the follower visits them, NW, W, SW,
// N, S, NE, E, SE. An entry is the neighbour's sector, or stepBarred when the
// step would not move away from the anchor within the pixel's sector.
constexpr signed char stepTable[sectorCount + 1][neighbourCount] = {
    {7, 3, 5, 2, 1, 8, 4, 6},
    {stepBarred, 5, 5, stepBarred, 1, stepBarred, 6, 6},
    {7, 7, stepBarred, 2, stepBarred, 8, 8, stepBarred},
    {7, 3, 5, 7, 5, stepBarred, stepBarred, stepBarred},
    {stepBarred, stepBarred, stepBarred, 8, 6, 8, 4, 6},
    {stepBarred, 5, 5, stepBarred, 5, stepBarred, stepBarred, stepBarred},
    {stepBarred, stepBarred, stepBarred, stepBarred, 6, stepBarred, 6, 6},
    {7, 7, stepBarred, 7, stepBarred, stepBarred, stepBarred, stepBarred},
    {stepBarred, stepBarred, stepBarred, 8, stepBarred, 8, 8, stepBarred},
    {stepBarred, stepBarred, stepBarred, stepBarred, stepBarred, stepBarred, stepBarred,
     stepBarred},
};

// Offsets of the neighbours in visiting order.
constexpr int neighbourDx[neighbourCount] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int neighbourDy[neighbourCount] = {-1, 0, 1, -1, 1, -1, 0, 1};

// The table row for `state`.
constexpr int stepRow(int state) {
  return state >= 0 && state < sectorCount ? state : foreignStateRow;
}

}  // namespace ostrel
