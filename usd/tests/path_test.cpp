/*
 * Checks the free functions that work on path text: resolving relative paths, joining and
 * splitting elements, and validating names. The cases are plain strings in and out, so no stage or
 * layer is needed.
 */
#include "usd/path.hpp"

#include <gtest/gtest.h>

namespace usd {
namespace {

TEST(Path, RelativePathsBecomeAbsoluteAgainstTheirPrim) {
  struct Case {
    std::string path;
    std::string anchor;
    // Empty when the path is malformed, as in A//B, or climbs above the root, as ../.. does from
    // /World.
    std::optional<std::string> absolute;
  };
  // Variant selections in the anchor are dropped, so Leaf under /World{shape=box}Shape becomes
  // /World/Shape/Leaf. In ../.size the step up happens first, and the property is then attached to
  // the parent prim.
  std::vector<Case> cases{
      {"/A/B", "/X", "/A/B"},
      {"Child", "/World", "/World/Child"},
      {"../Sibling", "/World/Robot", "/World/Sibling"},
      {"./Child/Leaf.attr", "/World", "/World/Child/Leaf.attr"},
      {".size", "/World/Cube", "/World/Cube.size"},
      {"../.size", "/World/Cube", "/World.size"},
      {"Leaf", "/World{shape=box}Shape", "/World/Shape/Leaf"},
      {"..", "/World", "/"},
      {"../..", "/World", std::nullopt},
      {"A//B", "/World", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(make_absolute(c.path, c.anchor), c.absolute) << c.path;
}

TEST(Path, SpecPathsOfChildrenPropertiesAndVariants) {
  EXPECT_EQ(child_path("/", "World"), "/World");
  EXPECT_EQ(child_path("/World", "Robot"), "/World/Robot");
  // The closing brace already separates the elements, so no slash is added.
  EXPECT_EQ(child_path("/World{shape=box}", "Cube"), "/World{shape=box}Cube");
  EXPECT_EQ(property_path("/World", "xformOp:translate"), "/World.xformOp:translate");
  EXPECT_EQ(variant_path("/World", "shape", "box"), "/World{shape=box}");
  EXPECT_EQ(strip_variant_selections("/World{shape=box}Cube{lod=hi}Mesh.points"), "/World/Cube/Mesh.points");
}

TEST(Path, AbsolutePathsTheirPrimAndParent) {
  for (std::string valid : {"/", "/World", "/World/Body", "/World/Body.physics:mass"}) {
    EXPECT_TRUE(is_absolute_scene_path(valid)) << valid;
  }
  // The bad forms include a trailing separator, a name that starts with a digit, and a second
  // property part.
  for (std::string invalid : {"", "World", "/World/", "//A", "/A.", "/A.b:", "/1A", "/A.b.c"}) {
    EXPECT_FALSE(is_absolute_scene_path(invalid)) << invalid;
  }
  EXPECT_EQ(prim_path_of("/World/Body.physics:mass"), "/World/Body");
  EXPECT_EQ(prim_path_of("/World/Body"), "/World/Body");
  EXPECT_EQ(parent_path("/World/Body"), "/World");
  EXPECT_EQ(parent_path("/World"), "/");
  // The root is its own parent, so a loop that climbs with parent_path must stop at "/" itself.
  EXPECT_EQ(parent_path("/"), "/");
  EXPECT_EQ(parent_path("/World/Body.size"), "/World/Body");
}

TEST(Path, IdentifiersAndNamespacedNames) {
  EXPECT_TRUE(is_identifier("_Robot1"));
  EXPECT_FALSE(is_identifier("1Robot"));
  EXPECT_FALSE(is_identifier("a:b"));
  EXPECT_TRUE(is_namespaced_identifier("xformOp:rotateXYZ:pivot"));
  EXPECT_FALSE(is_namespaced_identifier("xformOp:"));
}

}  // namespace
}  // namespace usd
