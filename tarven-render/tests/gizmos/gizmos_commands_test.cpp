// What the client records for each gizmo call and what one sync sends of it.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tarven_render/framework/state/client_state_registry.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarven_render/gizmos/gizmos_sync_system.hpp"

namespace tarven_render::gizmos {
namespace {

using Eigen::Quaternionf;
using Eigen::Vector3f;
namespace tg = tarvenapp::gizmos;

// Follows a gizmo call through its stages. Draw and setting calls on a GizmosCommands append
// records to its draws and settings; the sync system turns these into a command list, settings
// first and one draw list last, and empties the state; applying a draw list to a world replaces
// the list held there. The Client fixture supplies the registry for the sync tests. Draws and
// settings are numbered separately by kind: 7 is a line among draws but the joint size among
// settings.
constexpr float kHalfRoot2 = 0.70710677f;
const LinearRgba kSeeThroughRed{1.0f, 0.0f, 0.0f, 0.5f};
const Vector3f kPos(1.0f, 2.0f, 3.0f);
// A unit rotation: 120° about (1, 1, 1)/√3.
const Quaternionf kTurn(0.5f, 0.5f, 0.5f, 0.5f);

// Compares component by component, so q and −q count as different although they are the same
// rotation. The expected array is ordered x, y, z, w, unlike Eigen's four-scalar constructor,
// which takes w first.
void expect_quaternion(const Quaternionf& got, std::array<float, 4> xyzw, const std::string& what) {
  EXPECT_NEAR(got.x(), xyzw[0], 1e-7f) << what;
  EXPECT_NEAR(got.y(), xyzw[1], 1e-7f) << what;
  EXPECT_NEAR(got.z(), xyzw[2], 1e-7f) << what;
  EXPECT_NEAR(got.w(), xyzw[3], 1e-7f) << what;
}

TEST(GizmosCommands, EachCallRecordsItsKindShapeAndPlacement) {
  struct Case {
    const char* name;
    std::function<void(GizmosCommands&)> call;
    std::uint32_t kind;
    // The checkers use std::get, which throws when the record holds another alternative, so a
    // wrong shape type fails the test instead of passing unnoticed.
    std::function<void(const GizmoShape&)> check_shape;
    std::array<float, 4> rotation;  // x, y, z, w
    Vector3f position;
  };
  const std::array<float, 4> identity{0, 0, 0, 1}, turn{0.5f, 0.5f, 0.5f, 0.5f};
  const Vector3f origin = Vector3f::Zero();
  const Case cases[] = {
      {"sphere: identity rotation", [](auto& g) { g.draw_sphere(0.5f, kPos, kSeeThroughRed); }, 0,
       [](const GizmoShape& s) { EXPECT_EQ(std::get<SphereShape>(s).radius, 0.5f); }, identity, kPos},
      {"cuboid: half the size", [](auto& g) { g.draw_cuboid({2, 4, 6}, kPos, kTurn, kSeeThroughRed); }, 1,
       [](const GizmoShape& s) { EXPECT_EQ(std::get<CuboidShape>(s).half_size, Vector3f(1, 2, 3)); }, turn, kPos},
      {"cylinder: identity stood up by +90° about X",
       [](auto& g) { g.draw_cylinder(0.25f, 0.1f, kPos, Quaternionf::Identity(), kSeeThroughRed); }, 2,
       [](const GizmoShape& s) {
         EXPECT_EQ(std::get<CylinderShape>(s).radius, 0.1f);
         // The first argument, 0.25, arrives as the half height unchanged, whereas the cuboid's
         // sizes are full lengths that get halved: {2, 4, 6} becomes (1, 2, 3).
         EXPECT_EQ(std::get<CylinderShape>(s).half_height, 0.25f);
       },
       {kHalfRoot2, 0, 0, kHalfRoot2}, kPos},
      // √½ · (w + x, y + z, z − y, w − x) with (x, y, z, w) = (½, ½, ½, ½).
      {"capsule: turned rotation stood up", [](auto& g) { g.draw_capsule(0.3f, 0.2f, kPos, kTurn, kSeeThroughRed); }, 3,
       [](const GizmoShape& s) {
         EXPECT_EQ(std::get<CapsuleShape>(s).radius, 0.2f);
         EXPECT_EQ(std::get<CapsuleShape>(s).half_length, 0.3f);
       },
       {kHalfRoot2, kHalfRoot2, 0, 0}, kPos},
      {"rectangle: full extents", [](auto& g) { g.draw_rect(2, 1, kPos, kTurn, kSeeThroughRed); }, 4,
       [](const GizmoShape& s) {
         EXPECT_EQ(std::get<RectShape>(s).width, 2.0f);
         EXPECT_EQ(std::get<RectShape>(s).height, 1.0f);
       },
       turn, kPos},
      {"grid: counts and spacing", [](auto& g) { g.draw_grid(2, 3, 4, {1, 2, 3}, kPos, kTurn, kSeeThroughRed); }, 5,
       [](const GizmoShape& s) {
         EXPECT_EQ(std::get<GridShape>(s).cell_count, Eigen::Vector3<std::uint32_t>(2, 3, 4));
         EXPECT_EQ(std::get<GridShape>(s).spacing, Vector3f(1, 2, 3));
       },
       turn, kPos},
      {"ray: at the origin", [](auto& g) { g.draw_ray(kPos, {0, 0, 1}, kSeeThroughRed); }, 6,
       [](const GizmoShape& s) { EXPECT_EQ(std::get<RayShape>(s).vector, Vector3f(0, 0, 1)); }, identity, origin},
      {"line: at the origin", [](auto& g) { g.draw_line(kPos, {0, 0, 1}, kSeeThroughRed); }, 7,
       [](const GizmoShape& s) { EXPECT_EQ(std::get<LineShape>(s).end, Vector3f(0, 0, 1)); }, identity, origin},
      {"arrow: at the origin", [](auto& g) { g.draw_arrow(kPos, {0, 0, 1}, kSeeThroughRed); }, 8,
       [](const GizmoShape& s) { EXPECT_EQ(std::get<ArrowShape>(s).start, kPos); }, identity, origin},
      {"axes: their pose in the shape", [](auto& g) { g.draw_axes(kPos, kTurn, 2.0f); }, 9,
       [](const GizmoShape& s) {
         const auto& axes = std::get<AxesShape>(s);
         EXPECT_EQ(axes.length, 2.0f);
         EXPECT_EQ(axes.position, kPos);
         EXPECT_TRUE(axes.rotation.isApprox(kTurn));
       },
       identity, origin},
  };
  for (const Case& c : cases) {
    GizmosCommands gizmos;
    c.call(gizmos);
    ASSERT_EQ(gizmos.draws.size(), 1u) << c.name;
    const GizmoDraw& draw = gizmos.draws[0];
    EXPECT_EQ(draw.kind(), c.kind) << c.name;
    c.check_shape(draw.shape);
    expect_quaternion(draw.rotation, c.rotation, c.name);
    EXPECT_EQ(draw.position, c.position) << c.name;
    // draw_axes, kind 9, takes no colour argument; its record is expected in opaque white.
    const LinearRgba expected_color = c.kind == 9 ? LinearRgba{1, 1, 1, 1} : kSeeThroughRed;
    EXPECT_EQ(draw.color, expected_color) << c.name;
  }
}

TEST(GizmosCommands, StandingUpIsTheRightProductWithAQuarterTurnAboutX) {
  const Quaternionf quarter_about_x(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Vector3f::UnitX()));
  // The product order matters: q * quarter turns about the shape's own X axis first and then
  // applies q. For kTurn this gives x, y, z, w = (√½, √½, 0, 0), whereas the reversed product
  // gives (√½, 0, √½, 0). Identity alone would not tell the two apart.
  for (const Quaternionf& q : {Quaternionf::Identity(), kTurn, Quaternionf(Eigen::AngleAxisf(0.3f, Vector3f(1, 2, 3).normalized()))}) {
    EXPECT_TRUE(upright_about_local_z(q).isApprox(q * quarter_about_x, 1e-6f));
    // The primitive's Y axis ends up along the caller's Z axis.
    EXPECT_TRUE((upright_about_local_z(q) * Vector3f::UnitY()).isApprox(q * Vector3f::UnitZ(), 1e-6f));
  }
}

TEST(GizmosCommands, SettingsAreRecordedInCallOrderWithTheLineWidthClamped) {
  GizmosCommands gizmos;
  // Clamping happens when recording, to the range 0 to 50: 80 becomes 50, −1 becomes 0, and 3.5
  // passes unchanged.
  gizmos.set_line_width(80.0f);
  gizmos.set_line_width(-1.0f);
  gizmos.set_line_width(3.5f);
  gizmos.set_joint_size(0.2f);
  gizmos.set_joint_size(0.4f);
  gizmos.set_draw_site(true);
  // Six calls leave six records: repeated settings are not merged, so both joint sizes are kept,
  // 0.2 at index 3 and 0.4 at index 4.
  ASSERT_EQ(gizmos.settings.size(), 6u);
  std::vector<float> widths;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gizmos.settings[i].kind(), 6);
    widths.push_back(std::get<tg::SetLineWidth>(gizmos.settings[i].setter()).value);
  }
  EXPECT_EQ(widths, (std::vector<float>{50.0f, 0.0f, 3.5f}));
  EXPECT_EQ(std::get<tg::SetJointSize>(gizmos.settings[4].setter()).value, 0.4f);
  EXPECT_EQ(gizmos.settings[5].kind(), 3);
}

TEST(GizmosCommands, EachSettingHasItsKind) {
  GizmosCommands gizmos;
  gizmos.set_draw_collider(true);
  gizmos.set_draw_convex_collider(true);
  gizmos.set_draw_joint(true);
  gizmos.set_draw_site(true);
  gizmos.set_collider_color({1, 0, 0});
  gizmos.set_joint_color({0, 1, 0, 1});
  gizmos.set_line_width(1);
  gizmos.set_joint_size(1);
  std::vector<int> kinds;
  // The calls above are made in kind order, so the recorded kinds must read 0 to 7; a swapped pair
  // of numbers shows up at its position.
  for (const auto& setting : gizmos.settings) kinds.push_back(setting.kind());
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

struct Client {
  // The registry must hold a GizmosCommands before gizmos() or flush() asks for it, so it is
  // registered on construction.
  Client() { (void)states.register_state(GizmosCommands{}); }
  GizmosCommands& gizmos() { return states.require_mut<GizmosCommands>(); }
  command::CommandList flush() {
    command::CommandList frame;
    GizmosSyncSystem{}.flush(states, frame);
    return frame;
  }
  framework::state::ClientStateRegistry states;
};

TEST(GizmosSyncSystem, SendsTheSettingsInOrderThenOneDrawListAndEmptiesTheState) {
  Client client;
  client.gizmos().set_joint_size(0.2f);
  client.gizmos().set_draw_joint(true);
  client.gizmos().draw_line({0, 0, 0}, {1, 0, 0}, kSeeThroughRed);
  client.gizmos().draw_sphere(1.0f, kPos, kSeeThroughRed);
  const command::CommandList frame = client.flush();
  // Two settings and one list make three commands: the two draws share the last one, while each
  // setting travels as its own.
  ASSERT_EQ(frame.size(), 3u);
  // A dynamic_cast to a reference throws std::bad_cast if the command at this position has another
  // type, so the casts also check the order of the command types.
  EXPECT_EQ(dynamic_cast<const GizmosSettingsCommand&>(*frame[0]).kind(), 7);
  EXPECT_EQ(dynamic_cast<const GizmosSettingsCommand&>(*frame[1]).kind(), 2);
  const auto& draws = dynamic_cast<const GizmosCommands&>(*frame[2]);
  ASSERT_EQ(draws.draws.size(), 2u);
  EXPECT_EQ(draws.draws[0].kind(), 7u);
  EXPECT_EQ(draws.draws[1].kind(), 0u);
  EXPECT_TRUE(draws.settings.empty());
  EXPECT_TRUE(client.gizmos().draws.empty());
  EXPECT_TRUE(client.gizmos().settings.empty());
}

TEST(GizmosSyncSystem, ASyncWithoutCallsStillSendsAnEmptyDrawList) {
  Client client;
  const command::CommandList frame = client.flush();
  // The empty list is needed because the service keeps the last list applied; without it, shapes
  // from the previous sync would stay.
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_TRUE(dynamic_cast<const GizmosCommands&>(*frame[0]).draws.empty());
}

TEST(GizmosCommands, AppliedItReplacesTheServiceResource) {
  app_framework::ecs::World world;
  GizmosCommands first;
  first.draw_sphere(1.0f, kPos, kSeeThroughRed);
  first.draw_sphere(2.0f, kPos, kSeeThroughRed);
  // Applying consumes the object, hence the moves. The list sizes 2, 1 and 0 show replacement:
  // appending would give 2, 3 and 3.
  std::move(first).apply(world);
  EXPECT_EQ(world.resource<GizmosCommands>().draws.size(), 2u);
  GizmosCommands second;
  second.draw_line({0, 0, 0}, {1, 1, 1}, kSeeThroughRed);
  std::move(second).apply(world);
  ASSERT_EQ(world.resource<GizmosCommands>().draws.size(), 1u);
  EXPECT_EQ(world.resource<GizmosCommands>().draws[0].kind(), 7u);
  std::move(GizmosCommands{}).apply(world);
  EXPECT_TRUE(world.resource<GizmosCommands>().draws.empty());
}

}  // namespace
}  // namespace tarven_render::gizmos
