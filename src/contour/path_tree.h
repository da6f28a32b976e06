// The vertex paths of one contour search, stored as a tree of parent links.
// Branches of a search share the vertices up to the point where they parted,
// so a pending vertex refers to its path by the index of the path's last
// node instead of carrying a copy of every vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace ostrel {

// Index of a path's last node; emptyPath for a path without vertices.
using PathId = std::int32_t;
constexpr PathId emptyPath = -1;

struct PathNode {
  Point point;           // the vertex at the end of this path
  PathId parent;         // the path without its last vertex
  std::uint32_t length;  // number of vertices on the path, this one included
};

struct PathTree {
  std::vector<PathNode> nodes;
};

// The path `path` followed by `vertex`.
PathId extendPath(PathTree &tree, PathId path, Point vertex);

// Builds into `loop` the closed loop that forms when the search, having
// expanded the path `current`, touches the pending vertex `contact` that was
// reached along the path `matched`. With m one less than the number of
// positions at which both paths hold the same vertex, the loop runs along
// `current` from position m to its end, through `contact`, and back along
// `matched` from its end down to position m + 1. Both paths must start at
// the same seed.
void assembleLoop(const PathTree &tree, PathId current, Point contact, PathId matched,
                  PointList &loop);

}  // namespace ostrel
