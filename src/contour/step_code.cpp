#include "contour/step_code.h"

#include "contour/step_table.h"

namespace ostrel {

namespace {

// Column of the neighbour at (dx, dy), or -1 for the pixel itself or an
// offset that is not a neighbour.
int neighbourColumn(int dx, int dy) {
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) return -1;
  const int index = (dx + 1) * 3 + (dy + 1);  // 0..8, with 4 the pixel itself
  return index < 4 ? index : index - 1;
}

}  // namespace

bool stepCode(int state, int dx, int dy, int &code) {
  const int column = neighbourColumn(dx, dy);
  if (column < 0) return false;
  const int next = stepTable[stepRow(state)][column];
  if (next == stepBarred) return false;
  code = next;
  return true;
}

}  // namespace ostrel
