#include "contour/step_code.h"

namespace ostrel {

namespace {

constexpr int stateCount = 9;
constexpr int neighbourCount = 8;
constexpr signed char barred = -1;

// Rows: the current pixel's sector. Columns: the neighbours in the order the
// follower visits them, NW, W, SW, N, S, NE, E, SE. An entry is the
// neighbour's sector, or `barred` when the step would not move away from the
// anchor within the pixel's sector.
constexpr signed char stepTable[stateCount][neighbourCount] = {
    {7, 3, 5, 2, 1, 8, 4, 6},
    {barred, 5, 5, barred, 1, barred, 6, 6},
    {7, 7, barred, 2, barred, 8, 8, barred},
    {7, 3, 5, 7, 5, barred, barred, barred},
    {barred, barred, barred, 8, 6, 8, 4, 6},
    {barred, 5, 5, barred, 5, barred, barred, barred},
    {barred, barred, barred, barred, 6, barred, 6, 6},
    {7, 7, barred, 7, barred, barred, barred, barred},
    {barred, barred, barred, 8, barred, 8, 8, barred},
};

// Column of the neighbour at (dx, dy), or -1 for the pixel itself or an
// offset that is not a neighbour.
int neighbourColumn(int dx, int dy) {
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) return -1;
  const int index = (dx + 1) * 3 + (dy + 1);  // 0..8, with 4 the pixel itself
  return index < 4 ? index : index - 1;
}

}  // namespace

bool stepCode(int state, int dx, int dy, int &code) {
  if (state < 0 || state >= stateCount) return false;
  const int column = neighbourColumn(dx, dy);
  if (column < 0) return false;
  const int next = stepTable[state][column];
  if (next == barred) return false;
  code = next;
  return true;
}

}  // namespace ostrel
