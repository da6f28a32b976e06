#include "contour/path_tree.h"

#include <algorithm>
#include <limits>
#include <new>

namespace ostrel {

namespace {

std::uint32_t lengthOf(const PathTree &tree, PathId path) {
  return path == emptyPath ? 0 : tree.nodes[static_cast<std::size_t>(path)].length;
}

const PathNode &nodeOf(const PathTree &tree, PathId path) {
  return tree.nodes[static_cast<std::size_t>(path)];
}

PathId ancestorOfLength(const PathTree &tree, PathId path, std::uint32_t length) {
  while (lengthOf(tree, path) > length) path = nodeOf(tree, path).parent;
  return path;
}

// Number of positions below the shorter length at which both paths hold
// equal vertices. Below their last shared node every position is equal;
// above it the paths are compared vertex by vertex, since one point can
// appear on two branches at the same position.
std::uint32_t equalPositions(const PathTree &tree, PathId a, PathId b) {
  const std::uint32_t shorter = std::min(lengthOf(tree, a), lengthOf(tree, b));
  a = ancestorOfLength(tree, a, shorter);
  b = ancestorOfLength(tree, b, shorter);
  std::uint32_t equal = 0;
  while (a != b) {
    const PathNode &na = nodeOf(tree, a);
    const PathNode &nb = nodeOf(tree, b);
    if (na.point == nb.point) ++equal;
    a = na.parent;
    b = nb.parent;
  }
  return equal + lengthOf(tree, a);
}

}  // namespace

PathId extendPath(PathTree &tree, PathId path, Point vertex) {
  // Ids are 32-bit; a search that would need more is treated like running
  // out of memory, which abandons the frame.
  if (tree.nodes.size() >= static_cast<std::size_t>(std::numeric_limits<PathId>::max()))
    throw std::bad_alloc();
  tree.nodes.push_back({vertex, path, lengthOf(tree, path) + 1});
  return static_cast<PathId>(tree.nodes.size() - 1);
}

void assembleLoop(const PathTree &tree, PathId current, Point contact, PathId matched,
                  PointList &loop) {
  const std::uint32_t m = equalPositions(tree, current, matched) - 1;
  loop.clear();
  // current[m .. end], gathered from the end and then put in path order.
  for (PathId p = current; lengthOf(tree, p) > m; p = nodeOf(tree, p).parent)
    loop.push_back(nodeOf(tree, p).point);
  std::reverse(loop.begin(), loop.end());
  loop.push_back(contact);
  // matched[end] down to matched[m + 1]: the parent walk gives that order.
  for (PathId p = matched; lengthOf(tree, p) > m + 1; p = nodeOf(tree, p).parent)
    loop.push_back(nodeOf(tree, p).point);
}

}  // namespace ostrel
