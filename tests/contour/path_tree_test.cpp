#include "contour/path_tree.h"

#include <gtest/gtest.h>

#include "support/points.h"

namespace ostrel {
namespace {

using test::at;

PathId pathOf(PathTree &tree, PathId from, const PointList &vertices) {
  for (Point v : vertices) from = extendPath(tree, from, v);
  return from;
}

TEST(PathTree, LoopRunsFromTheVertexOfTheMatchedPath) {
  // The matched path is a prefix of the current one, as in a search.
  PathTree tree;
  const PathId matched = pathOf(tree, emptyPath, {at(1, 1), at(5, 1)});
  const PathId current = pathOf(tree, matched, {at(9, 4), at(9, 9)});
  PointList loop;
  assembleLoop(tree, current, at(4, 9), matched, loop);
  EXPECT_EQ(loop, (PointList{at(5, 1), at(9, 4), at(9, 9), at(4, 9)}));
}

TEST(PathTree, EveryEqualPositionCountsNotOnlyTheSharedStart) {
  // The branches part after the seed but hold the same vertex again at
  // position 2.
  PathTree tree;
  const PathId seed = pathOf(tree, emptyPath, {at(1, 1)});
  const PathId current = pathOf(tree, seed, {at(2, 1), at(3, 3), at(4, 4), at(5, 5)});
  const PathId matched = pathOf(tree, seed, {at(2, 2), at(3, 3), at(6, 6)});
  PointList loop;
  assembleLoop(tree, current, at(7, 7), matched, loop);
  // equal positions: 0 and 2, so m = 1.
  EXPECT_EQ(loop,
            (PointList{at(2, 1), at(3, 3), at(4, 4), at(5, 5), at(7, 7), at(6, 6), at(3, 3)}));
}

TEST(PathTree, SharedPrefixAndLaterEqualPositionsAddUp) {
  PathTree tree;
  const PathId shared = pathOf(tree, emptyPath, {at(1, 1), at(2, 2)});
  const PathId current = pathOf(tree, shared, {at(3, 1), at(4, 4), at(5, 1)});
  const PathId matched = pathOf(tree, shared, {at(3, 2), at(4, 4), at(5, 2), at(6, 2)});
  PointList loop;
  assembleLoop(tree, current, at(9, 9), matched, loop);
  // Positions 0, 1 (shared) and 3 are equal: m = 2.
  EXPECT_EQ(loop,
            (PointList{at(3, 1), at(4, 4), at(5, 1), at(9, 9), at(6, 2), at(5, 2), at(4, 4)}));
}

}  // namespace
}  // namespace ostrel
