/*
 * Reads back the id image of a segmentation camera and checks which surface owns a pixel. World
 * points on the visible faces are projected with `pixel_of`, and the id found there must be the
 * tag plus one in 32-bit arithmetic, or 0 where nothing tagged was drawn. render_overrides has to
 * succeed before the image is read, and the tests check the image's size before they index it.
 */
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "basic_render/segmentation.hpp"
#include "support/override_scene.hpp"

namespace basic_render_test {

using namespace app_framework;
using namespace basic_render;

class SegmentationTest : public app_framework_testing::GpuTest {};

namespace {

// Rows are stored one after another, so pixel (54, 32) is element 32 · 64 + 54 = 2102. The bounds
// check sees only this flat index, so the column itself must stay below 64.
std::uint32_t at(const std::vector<std::uint32_t>& ids, const Eigen::Vector2i& pixel) {
  return ids.at(static_cast<std::size_t>(pixel.y()) * side + static_cast<std::size_t>(pixel.x()));
}

}  // namespace

TEST_F(SegmentationTest, TaggedBoxesDrawTheirTagPlusOneAndTheUntaggedPlaneNothing) {
  auto& app = make_app();
  add_override_plugins(app);
  spawn_unlit(app, mesh::plane({3, 3}), {1, 1, 1}, Eigen::Vector3f::Zero(), 1.5707964f);
  // Two boxes share tag 4 to show that ids come from tags and not from entities. Tag 0 is the case
  // that could be confused with the background.
  const std::array<std::pair<float, std::uint32_t>, 3> boxes{{{-1.0f, 4u}, {0.0f, 4u}, {1.0f, 0u}}};
  for (const auto& [x, tag] : boxes) {
    const ecs::Entity box = spawn_unlit(app, mesh::cuboid({0.3f, 0.3f, 0.3f}), {1, 0, 0}, {x, 0, 0.3f});
    app.world().insert(box, SegmentationTag{tag});
  }
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 4}, CameraRenderMode::Segmentation);
  ASSERT_TRUE(render_overrides(app));
  const auto ids = read_ids(app, camera);
  ASSERT_EQ(ids.size(), side * side);
  EXPECT_EQ(at(ids, pixel_of(app, camera, {-1, 0, 0.6f})), 5u);
  EXPECT_EQ(at(ids, pixel_of(app, camera, {0, 0, 0.6f})), 5u) << "the same tag, the same id";
  EXPECT_EQ(at(ids, pixel_of(app, camera, {1, 0, 0.6f})), 1u) << "tag 0 is id 1: 0 stays the background";
  // The boxes reach only to y = 0.3, so a point at y = 1 lies on the plane and clear of all three.
  EXPECT_EQ(at(ids, pixel_of(app, camera, {-0.5f, 1, 0})), 0u) << "the untagged plane";
  EXPECT_EQ(at(ids, {0, 0}), 0u) << "nothing";
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t id : ids) ++counts[id];
  // Comes before the lookups below, because `counts[5]` and `counts[1]` would insert an absent key
  // and change the size.
  EXPECT_EQ(counts.size(), 3u) << "only 0, 1 and 5";
  EXPECT_GT(counts[5], counts[1]) << "two boxes of id 5, one of id 1";

  // One slot per tagged box, at lavapipe's uniform-offset alignment of 16 bytes.
  std::vector<std::uint32_t> offsets;
  for (const auto& offset : ecs::query<SegmentationOffset>(render::render_app(app).world()).items())
    offsets.push_back(std::get<0>(offset).offset);
  // The order of the query's results is not part of the check. Three tagged boxes give 0, 16 and
  // 32, and the untagged plane takes no slot.
  std::sort(offsets.begin(), offsets.end());
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 16, 32}));
}

TEST_F(SegmentationTest, AnUntaggedBoxInFrontHidesNothingAndTheLargestTagLooksLikeBackground) {
  auto& app = make_app();
  add_override_plugins(app);
  const ecs::Entity behind = spawn_unlit(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), {1, 0, 0}, {-0.7f, 0, 0});
  app.world().insert(behind, SegmentationTag{7});
  spawn_unlit(app, mesh::cuboid({0.6f, 0.6f, 0.1f}), {0, 1, 0}, {-0.7f, 0, 1.0f});  // untagged, in front
  const ecs::Entity largest = spawn_unlit(app, mesh::cuboid({0.4f, 0.4f, 0.4f}), {0, 0, 1}, {0.8f, 0, 0});
  app.world().insert(largest, SegmentationTag{4294967295u});
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 4}, CameraRenderMode::Segmentation);
  ASSERT_TRUE(render_overrides(app));
  const auto ids = read_ids(app, camera);
  ASSERT_EQ(ids.size(), side * side);
  // The point is on the untagged box's front face, at z = 1.1. The ray from z = 4 through it
  // reaches z = 0.4 at x ≈ −0.87, inside the tagged box, which spans −1.1 to −0.3.
  EXPECT_EQ(at(ids, pixel_of(app, camera, {-0.7f, 0, 1.1f})), 8u) << "seen through the untagged box";
  EXPECT_EQ(at(ids, pixel_of(app, camera, {0.8f, 0, 0.4f})), 0u) << "tag 4294967295 wraps to 0";
  // The function the CPU uses must wrap just as the drawn id does: 4294967295 + 1 is 0 in unsigned
  // 32-bit arithmetic.
  EXPECT_EQ(segmentation_id(SegmentationTag{4294967295u}), 0u);
}

// Two planes facing away from the camera: the single-sided one is culled, the double-sided
// one drawn, as its material says in every pass.
TEST_F(SegmentationTest, APlaneSeenFromBehindIsDrawnExactlyWhenItsMaterialIsDoubleSided) {
  auto& app = make_app();
  add_override_plugins(app);
  auto& materials = app.world().resource<asset::Assets<pbr::StandardMaterial>>();
  const std::array<std::tuple<float, std::uint32_t, bool>, 2> planes{{{-1.0f, 3u, false}, {1.0f, 5u, true}}};
  for (const auto& [x, tag, double_sided] : planes) {
    // The opposite sign to the other planes of these tests: −π/2 about X turns the face to −Z,
    // away from the camera at z = 4.
    const ecs::Entity plane = spawn_unlit(app, mesh::plane({0.5f, 0.5f}), {1, 1, 1}, {x, 0, 0}, -1.5707964f);
    app.world().insert(plane, SegmentationTag{tag});
    // spawn_unlit adds a new material for each object, so setting the flag here leaves the other
    // plane alone. It is set before the first frame is rendered.
    materials.get_mut(app.world().get<pbr::MeshMaterial3d<pbr::StandardMaterial>>(plane)->handle.id())->double_sided =
        double_sided;
  }
  const OverrideCamera camera = spawn_override_camera(app, {0, 0, 4}, CameraRenderMode::Segmentation);
  ASSERT_TRUE(render_overrides(app));
  const auto ids = read_ids(app, camera);
  ASSERT_EQ(ids.size(), side * side);
  EXPECT_EQ(at(ids, pixel_of(app, camera, {-1, 0, 0})), 0u) << "single-sided, culled";
  EXPECT_EQ(at(ids, pixel_of(app, camera, {1, 0, 0})), 6u) << "double-sided: tag 5 is id 6";
}

}  // namespace basic_render_test
