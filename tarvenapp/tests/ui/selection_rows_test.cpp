// The selection panel's texts of a link and a geometry, and a geometry's colliders.

#include <gtest/gtest.h>

#include <string>

#include "support/panel_models.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/ui/selection_info/geom_rows.hpp"
#include "tarvenapp/ui/selection_info/link_rows.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::ui::selection_info {
namespace {

// Turns links and geometries of small compiled models into the strings the panel prints, and
// compares them with values worked out by hand. A scene tree viewer over the model hands out a
// link or geometry by index, and the row functions format it. The last test follows a geometry's
// range of colliders into the scene, including an empty range and one that runs past the end.
TEST(LinkRows, ARootBoxLinkShowsItsMassAndItsInertiaAboutTheOrigin) {
  const auto model = tarvenapp_test::panel_model("chain.xml");
  const LinkRowTexts texts = link_row_texts(tarvensim_hl::model::SceneTreeViewer(model).link(0));
  EXPECT_EQ(texts.index, "0");
  EXPECT_EQ(texts.name, "robot/base");
  EXPECT_EQ(texts.parent, "None");
  // A 0.2 m cube of density 1000: m = 8, I = m (0.2² + 0.2²) / 12 = 0.053333 on the diagonal.
  EXPECT_EQ(texts.mass, "8.000");
  // Zero although the base hangs at height 1: the centre of mass is given in the link's own frame,
  // not in the world's.
  EXPECT_EQ(texts.com, "[0.000, 0.000, 0.000]");
  const std::array<std::string, 3> first_row{"0.053333", "0.000000", "0.000000"};
  EXPECT_EQ(texts.inertia[0], first_row);
  EXPECT_EQ(texts.inertia[2][2], "0.053333");
}

TEST(LinkRows, AChildLinkNamesItsParentAndItsCentreOfMass) {
  const auto model = tarvenapp_test::panel_model("chain.xml");
  const LinkRowTexts texts = link_row_texts(tarvensim_hl::model::SceneTreeViewer(model).link(3));
  EXPECT_EQ(texts.name, "None");
  // The parent appears as its link index, not its name; an unnamed link and a missing parent both
  // read "None".
  EXPECT_EQ(texts.parent, "2");
  // A sphere of radius 0.03 centred 0.1 below the wrist: m = 4/3 π 0.03³ · 1000 = 0.113.
  EXPECT_EQ(texts.mass, "0.113");
  EXPECT_EQ(texts.com, "[0.000, 0.000, 0.000]");
}

TEST(LinkRows, AMasslessLinkHasItsCentreAtTheOrigin) {
  const auto model = tarvenapp_test::mjcf_model(
      R"(<mujoco><worldbody><body name="empty" pos="0 0 1"/></worldbody></mujoco>)");
  const LinkRowTexts texts = link_row_texts(tarvensim_hl::model::SceneTreeViewer(model).link(0));
  // With zero mass a weighted mean would be 0 / 0, so the centre must be given as the origin and
  // not as "nan".
  EXPECT_EQ(texts.mass, "0.000");
  EXPECT_EQ(texts.com, "[0.000, 0.000, 0.000]");
  EXPECT_EQ(texts.inertia[1][1], "0.000000");
}

TEST(GeomRows, NameShapeAndTheMaskInBinary) {
  const auto model = tarvenapp_test::panel_model("chain.xml");
  const tarvensim_hl::model::SceneTreeViewer viewer(model);
  const GeomRowTexts box = geom_row_texts(viewer.geom(0));
  EXPECT_EQ(box.index, "0");
  EXPECT_EQ(box.name, "base_box");
  EXPECT_EQ(box.shape, "Box");
  // Both masks are padded to 32 binary digits: the group has just its lowest bit set, collide_with
  // has all of them.
  EXPECT_EQ(box.collision_mask, "group: " + std::string(31, '0') + "1" + ", \n collide_with: " + std::string(32, '1'));
  const GeomRowTexts capsule = geom_row_texts(viewer.geom(1));
  EXPECT_EQ(capsule.name, "None");
  EXPECT_EQ(capsule.shape, "Capsule");
}

TEST(GeomColliders, AGeometrysRangeOfCollidersInOrderAndARangePastTheSceneFaults) {
  const auto model = tarvenapp_test::panel_model("chain.xml");
  const tarvensim_hl::model::SceneTreeViewer viewer(model);
  const auto box = viewer.geom(0);
  const std::vector<ColliderEntry> entries = collect_geom_colliders(box);
  ASSERT_EQ(entries.size(), box.collider_count);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].index, box.first_collider);
  // Comparing addresses shows that an entry refers to the collider inside the scene and not to a
  // copy, so the scene must outlive the entries.
  EXPECT_EQ(&entries[0].collider, &viewer.scene().colliders[box.first_collider]);

  auto empty = box;
  empty.collider_count = 0;
  EXPECT_TRUE(collect_geom_colliders(empty).empty());
  auto past = box;
  // The count stays 1, so the range starts at the scene's size and ends one past it.
  past.first_collider = viewer.scene().colliders.size();
  try {
    collect_geom_colliders(past);
    // FAIL records the failure and returns from the test without throwing, so the catch below
    // cannot hide it.
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "unreachable");
  }
}

}  // namespace
}  // namespace tarvenapp::ui::selection_info
