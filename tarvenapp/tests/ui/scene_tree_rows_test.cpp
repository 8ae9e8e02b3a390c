// The scene tree's texts: the count lines of both trees and the joint and geometry
// display names.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/panel_models.hpp"
#include "tarvenapp/ui/scene_tree/draw_context.hpp"
#include "tarvenapp/ui/scene_tree/scene_counts.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"

namespace tarvenapp::ui::scene_tree {
namespace {

// Checks the count lines of both scene trees and the labels of joint and geometry rows; the two
// tests share no state. The flag of scene_count_lines picks the list: false gives five lines for
// the model of chain.xml, true gives three, where the world link raises the link count from 4 to
// 5.
TEST(SceneCounts, FiveLinesOfTheNamedModelOrThreeOfThePhysicsSceneWithItsWorldLink) {
  const auto model = tarvenapp_test::panel_model("chain.xml");
  EXPECT_EQ(scene_count_lines(model, false),
            (std::vector<std::string>{"Bodies: 1", "Links: 4", "FloatingBases: 0", "Joints: 4", "Geometries: 4"}));
  EXPECT_EQ(scene_count_lines(model, true), (std::vector<std::string>{"Links: 5", "Joints: 4", "Colliders: 4"}));
}

TEST(DrawContext, JointAndGeometryRowsShowTheLastNameSegmentOnlyWithUniqueNames) {
  SceneTreeViewState state;
  struct Case {
    bool unique_name;
    std::optional<std::string> name;
    const char* joint;
    const char* geom;
  };
  // Without unique names the given name is ignored and the row shows its kind and index, so index
  // 3 gives Joint-3. With them arm/elbow shrinks to elbow, and a missing name falls back to the
  // index form.
  for (const Case& c : {Case{false, "arm/elbow", "Joint-3", "Geom-3"}, Case{true, "arm/elbow", "elbow", "elbow"},
                        Case{true, "plain", "plain", "plain"}, Case{true, std::nullopt, "Joint-3", "Geom-3"}}) {
    SCOPED_TRACE(c.joint);
    const DrawContext context{.depth = 0, .state = state, .unique_name = c.unique_name};
    EXPECT_EQ(context.get_joint_display_name(c.name, 3), c.joint);
    EXPECT_EQ(context.get_geom_display_name(c.name, 3), c.geom);
  }
}

}  // namespace
}  // namespace tarvenapp::ui::scene_tree
