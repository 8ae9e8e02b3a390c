/*
 * Checks how PathMap rewrites path prefixes, with and without an identity mapping for paths
 * outside the mapped prim.
 */
#include "../src/path_map.hpp"

#include <gtest/gtest.h>

namespace usd {
namespace {

TEST(PathMap, ReferenceMapsOnlyTheReferencedPrimAndBelow) {
  PathMap reference = PathMap::from("/Robot", "/World/Robot1");
  EXPECT_EQ(reference.map("/Robot"), "/World/Robot1");
  EXPECT_EQ(reference.map("/Robot/Base.size"), "/World/Robot1/Base.size");
  // The prefix must end at an element boundary: /RobotArm starts with the text /Robot but is
  // another prim.
  EXPECT_EQ(reference.map("/RobotArm"), std::nullopt);
  EXPECT_EQ(reference.map("/Elsewhere"), std::nullopt);
}

TEST(PathMap, InheritsMapTheClassAndKeepTheRest) {
  PathMap inherit = PathMap::identity().with("/Class", "/World/Thing");
  EXPECT_EQ(inherit.map("/Class/Part"), "/World/Thing/Part");
  EXPECT_EQ(inherit.map("/Other"), "/Other");
}

}  // namespace
}  // namespace usd
