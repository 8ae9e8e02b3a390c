#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "batch_render/plugin.hpp"
#include "support/batch_scene.hpp"

namespace batch_render::segmentation {
namespace {

using namespace app_framework;
using namespace batch_render_test;

constexpr std::uint32_t side = 64;
constexpr std::uint32_t texture_side = 2 * side;  // two worlds: 2 × 2 tiles

/// A box of the fixture in one world, with its centre and half sides in metres.
struct PlacedBox {
  std::size_t visual;
  std::uint32_t group;
  Eigen::Vector3f half;
  std::array<Eigen::Vector3f, 2> centre;  // in worlds 0 and 1
};

// Visual 0 a plane (2 m square at z = 0), 1 and 2 boxes standing on it, placed
// differently in the two worlds, 3 a box in display group 4, which the default mask
// (groups 0 to 3) leaves out of the batch.
const PlacedBox plane{0, 0, {1.0f, 1.0f, 0.0f}, {{{0, 0, 0}, {0, 0, 0}}}};
const std::array<PlacedBox, 3> boxes{{
    {1, 0, {0.2f, 0.2f, 0.2f}, {{{-0.5f, 0, 0.2f}, {0.5f, 0, 0.2f}}}},
    {2, 0, {0.1f, 0.1f, 0.1f}, {{{0, 0.5f, 0.1f}, {0, -0.5f, 0.1f}}}},
    {3, 4, {0.1f, 0.1f, 0.1f}, {{{0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 0.1f}}}},
}};

/// Where a point lands in its world's tile, in pixels from the tile's top-left corner:
/// the camera at (0, 0, 3) looks down −Z with +Y up and a vertical field of 45°, so
/// with f = 32 / tan(22.5°) = 77.25 px, (u, v) = (32 + f·x / (3 − z), 32 − f·y / (3 − z)).
Eigen::Vector2f project(const Eigen::Vector3f& p) {
  const float f = 32.0f / std::tan(std::numbers::pi_v<float> / 8);
  const float distance = 3.0f - p.z();
  return {32.0f + f * p.x() / distance, 32.0f - f * p.y() / distance};
}

/// The extent [left, top, right, bottom] of a box's projected corners, which bounds its
/// silhouette.
std::array<float, 4> projected_extent(const PlacedBox& box, std::size_t world) {
  std::array<float, 4> extent{1e9f, 1e9f, -1e9f, -1e9f};
  for (int corner = 0; corner < 8; ++corner) {
    const Eigen::Vector3f sign(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
    const Eigen::Vector2f uv = project(box.centre[world] + box.half.cwiseProduct(sign));
    extent = {std::min(extent[0], uv.x()), std::min(extent[1], uv.y()), std::max(extent[2], uv.x()),
              std::max(extent[3], uv.y())};
  }
  return extent;
}

/// The extent [left, top, right, bottom] of the pixels of tile n holding `id`, pixel
/// edges included; all zero when none does.
std::array<float, 4> drawn_extent(const std::vector<std::uint32_t>& ids, std::uint32_t n, std::uint32_t id) {
  std::array<float, 4> extent{1e9f, 1e9f, -1e9f, -1e9f};
  bool any = false;
  for (std::uint32_t v = 0; v < side; ++v)
    for (std::uint32_t u = 0; u < side; ++u)
      if (ids[n * side * side + v * side + u] == id) {
        any = true;
        extent = {std::min(extent[0], float(u)), std::min(extent[1], float(v)), std::max(extent[2], float(u + 1)),
                  std::max(extent[3], float(v + 1))};
      }
  return any ? extent : std::array<float, 4>{};
}

std::size_t count(const std::vector<std::uint32_t>& ids, std::uint32_t n, std::uint32_t id) {
  return static_cast<std::size_t>(
      std::count(ids.begin() + n * side * side, ids.begin() + (n + 1) * side * side, id));
}

class BatchSegmentationTest : public app_framework_testing::GpuTest {};

TEST_F(BatchSegmentationTest, EachWorldsTileHoldsEveryBatchedVisualsIndexPlusOneWhereItsMeshIs) {
  auto& app = make_app();
  add_batch_plugins(app);
  // Later visuals and worlds first: the ids follow the visual index, not the spawn order.
  for (std::size_t w : {1, 0}) {
    for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
      spawn_unlit(app, mesh::cuboid(box->half), {1, 0, 0}, transform::Transform::from_xyz(box->centre[w].x(), box->centre[w].y(), box->centre[w].z()),
                  {w, box->visual, box->group});
    transform::Transform facing_up;
    facing_up.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));
    spawn_unlit(app, mesh::plane({1.0f, 1.0f}), {0.5f, 0.5f, 0.5f}, facing_up, {w, plane.visual, plane.group});
    render::Camera camera;
    camera.is_active = false;
    app.world().spawn(camera, transform::Transform::from_xyz(0, 0, 3),
                      render::Projection{render::PerspectiveProjection{}},
                      BatchableCamera{w, 0, side, side, BatchOutputFormat::Segmentation});
  }
  app.update();
  const BatchRenderImage& output = app.world().resource<BatchRenderOutputs>().images.at(0);
  ASSERT_EQ(output.width, texture_side);
  const auto buffers = read_back_buffers(app);
  ASSERT_TRUE(render_batch(app));
  const auto ids = read<std::uint32_t>(app, buffers[0]);
  ASSERT_EQ(ids.size(), 4u * side * side);

  for (std::uint32_t w = 0; w < 2; ++w) {
    for (const PlacedBox* box : {&plane, &boxes[0], &boxes[1]}) {
      const auto expected = projected_extent(*box, w);
      const auto drawn = drawn_extent(ids, w, static_cast<std::uint32_t>(box->visual + 1));
      for (int side_index = 0; side_index < 4; ++side_index)
        EXPECT_NEAR(drawn[side_index], expected[side_index], 1.0f)
            << "world " << w << ", visual " << box->visual << ", extent side " << side_index;
    }
    // The left-out box is no batched mesh: the plane shows where it stands.
    const Eigen::Vector2f left_out = project(boxes[2].centre[w]);
    EXPECT_EQ(ids[w * side * side + std::uint32_t(left_out.y()) * side + std::uint32_t(left_out.x())], 1u)
        << "world " << w;
    EXPECT_EQ(count(ids, w, 4), 0u) << "world " << w;
    EXPECT_EQ(count(ids, w, 0) + count(ids, w, 1) + count(ids, w, 2) + count(ids, w, 3), side * side)
        << "only the background and the three batched visuals' ids in world " << w;
  }
  for (std::uint32_t n = 2; n < 4; ++n) EXPECT_EQ(count(ids, n, 0), side * side) << "tile " << n << " holds no world";

  // The buffer is the segmentation image, tile by tile, bit for bit.
  const auto texels = read_texels(app, *output.color);
  ASSERT_EQ(texels.size(), std::size_t{texture_side} * texture_side * 4);
  int different = 0;
  for (std::uint32_t y = 0; y < texture_side; ++y)
    for (std::uint32_t x = 0; x < texture_side; ++x) {
      std::uint32_t texel = 0;
      std::memcpy(&texel, texels.data() + (y * texture_side + x) * 4, 4);
      const std::uint32_t n = x / side + (y / side) * 2;
      if (ids[n * side * side + (y % side) * side + x % side] != texel && ++different < 5)
        ADD_FAILURE() << "texel " << x << ", " << y;
    }
  EXPECT_EQ(different, 0);
}

}  // namespace
}  // namespace batch_render::segmentation
