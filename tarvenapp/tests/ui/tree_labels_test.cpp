// The texts of the scene tree's link headers and low-level rows.

#include "tarvenapp/ui/scene_tree/tree_labels.hpp"

#include <gtest/gtest.h>

namespace tarvenapp::ui::scene_tree {
namespace {

using tarvensim_hl::model::apparent::ApparentLink;
namespace collider = tarvensim_core::model::collider;

// Supplies links for the header test, where a name, the presence of children and the unique-name
// switch decide the text. The low-level rows need no link: their labels are built from a kind and
// an index alone. One child index is enough to make a link count as a parent.
ApparentLink link_named(std::optional<std::string> name, bool with_children) {
  ApparentLink link;
  link.name = std::move(name);
  if (with_children) link.children = {4};
  return link;
}

TEST(TreeLabels, HighLinkHeadersFollowUniqueName) {
  struct Case {
    std::optional<std::string> name;
    bool children, unique;
    const char* expected;
  };
  // Links with children get the large diamond, leaves the small one. With the switch off,
  // "robot/base" is cut to "base"; with it on, the full path stays. A link without a name falls
  // back to its index, joined by a dash when the switch is off and an underscore when it is on.
  for (const Case& c : {Case{"robot/base", true, false, "🔷 base"}, Case{"robot/base", true, true, "🔷 robot/base"},
                        Case{"tip", false, false, "🔹 tip"}, Case{std::nullopt, false, false, "🔹 Link-7"},
                        Case{std::nullopt, true, true, "🔷 Link_7"}})
    EXPECT_EQ(high_link_label(link_named(c.name, c.children), 7, c.unique), c.expected);
}

TEST(TreeLabels, LowLevelRowsNameTheirKindAndIndex) {
  using tarvensim_core::model::joint::LowJointKind;
  EXPECT_EQ(low_link_label(0), "Link-0");
  EXPECT_EQ(low_joint_label(LowJointKind::Hinge, 0), "Hinge-0");
  EXPECT_EQ(low_joint_label(LowJointKind::Slide, 1), "Slide-1");
  EXPECT_EQ(low_joint_label(LowJointKind::Spherical, 2), "R3-2");
  EXPECT_EQ(low_joint_label(LowJointKind::Translation, 3), "T3-3");
  const std::pair<collider::Shape, const char*> shapes[] = {
      {{collider::Shape::Sphere{1}}, "Sphere-5"},       {{collider::Shape::Cylinder{1, 1}}, "Cylinder-5"},
      {{collider::Shape::Capsule{1, 1}}, "Capsule-5"},   {{collider::Shape::Cuboid{{1, 1, 1}}}, "Cuboid-5"},
      {{collider::Shape::Ellipsoid{{1, 1, 1}}}, "Ellipsoid-5"},   {{collider::Shape::InfinitePlane{}}, "Plane-5"},
      {{collider::Shape::HField{0}}, "HField-5"},        {{collider::Shape::ConvexHull{0}}, "ConvexHull-5"},
      {{collider::Shape::Sdf{0}}, "SDF-5"}};
  // The number in the label is the collider's index, 5, not a value held by the shape: a height
  // field that holds 0 still reads "HField-5".
  for (const auto& [shape, expected] : shapes) EXPECT_EQ(collider_label(shape, 5), expected);
}

}  // namespace
}  // namespace tarvenapp::ui::scene_tree
