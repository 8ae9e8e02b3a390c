// The client's gizmos on the real headless service (lavapipe): what reaches the render
// world's gizmo lines frame after frame, and the line width the client sets.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "support/inspected_client.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;

/// The default group's lines as the render world extracted them in the previous
/// service frame, with the group's line width.
struct Extracted {
  std::vector<af::gizmos::GizmoSegment> segments;
  float line_width = 0.0f;
};

std::optional<Extracted> extracted(InspectedClient& client) {
  return client.ask<Extracted>([](af::ecs::World& world) {
    af::ecs::World& render = af::render::render_app(*world.resource<ServiceEngineApp>().app).world();
    const auto& groups = render.resource<af::gizmos::ExtractedGizmos>().groups;
    const auto group = groups.find(tarven_utils::type_name<af::gizmos::DefaultGizmoConfigGroup>());
    if (group == groups.end()) return Extracted{};
    return Extracted{group->second.segments, group->second.config.line_width};
  });
}

gizmos::GizmosCommands& recorded(InspectedClient& client) {
  return client.app->states().require_mut<gizmos::GizmosCommands>();
}

TEST(GizmosService, ShapesOfOneSyncAreDrawnUntilASyncWithoutDrawsClearsThem) {
  InspectedClient client;
  const gizmos::LinearRgba green{0.0f, 1.0f, 0.0f, 1.0f};
  recorded(client).draw_cuboid({2.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, Eigen::Quaternionf::Identity(), green);
  recorded(client).draw_line({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, green);
  recorded(client).set_line_width(80.0f);
  ASSERT_TRUE(client.app->sync_inner());

  // The probe rides on later syncs without draws: it sees the frame before its own,
  // which still drew the first sync's list.
  const auto shown = extracted(client);
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->segments.size(), 13u);
  for (std::size_t i = 0; i < 12; ++i) {
    const auto& edge = shown->segments[i];
    for (const Eigen::Vector3f& end : {edge.start, edge.end}) {
      EXPECT_NEAR(std::abs(end.x()), 1.0f, 1e-6f);
      EXPECT_NEAR(std::abs(end.y()), 1.0f, 1e-6f);
      EXPECT_NEAR(std::abs(end.z() - 1.0f), 1.0f, 1e-6f);
    }
    EXPECT_EQ(edge.start_color, green);
  }
  EXPECT_TRUE(shown->segments[12].end.isApprox(Eigen::Vector3f(0.0f, 0.0f, 3.0f)));
  EXPECT_EQ(shown->line_width, 50.0f) << "80 clamped to 50 when recorded";

  const auto cleared = extracted(client);
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(cleared->segments.empty());
  EXPECT_EQ(cleared->line_width, 50.0f) << "a setting stays until changed";
}

}  // namespace
}  // namespace tarven_render::test
