// The follower's step rule: from a pixel in a given sector round the anchor,
// which of its eight neighbours it may enter and in which sector that
// neighbour lies (the table itself is step_table.h).
#pragma once

namespace ostrel {

// Sector codes: where a pixel lies relative to the anchor of an exploration.
// 0 anchor, 1 straight below, 2 straight above, 3 straight left, 4 straight
// right, 5 lower left, 6 lower right, 7 upper left, 8 upper right.

// Whether the neighbour at (dx, dy) of a pixel in sector `state` may be
// entered; if so, stores the neighbour's sector in `code`.
bool stepCode(int state, int dx, int dy, int &code);

}  // namespace ostrel
