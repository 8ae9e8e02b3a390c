#include <string>

#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "app_framework/render/camera.hpp"
#include "basic_render/detail_level.hpp"

namespace basic_render_test {

using app_framework::render::OrthographicProjection;
using app_framework::render::PerspectiveProjection;
using app_framework::render::Projection;
using basic_render::PixelPair;

namespace {

Projection perspective(float near) { return Projection{PerspectiveProjection{0.7853982f, near, 100.0f}}; }
/// A view `half_height` units high each way from its centre on a 64-pixel tile.
Projection orthographic(float half_height) {
  return Projection{OrthographicProjection{2.0f * half_height / 64.0f, 0.0f, 100.0f}};
}

struct ChoiceCase {
  std::string name;
  Projection projection;
  PixelPair tile;
  float camera_z;  ///< the camera at (0, 0, camera_z) looks down −Z
  float mesh_z;    ///< the mesh's centre on the axis
  float scale;
};

}  // namespace

// A mesh of bounding radius 0.1 with levels 0.001, 0.0032 and 0.004 off its surface. In a
// 64-pixel tile at 45° (1 / tan 22.5° = 2.41421) a length L at view distance w is
// L·s·64·2.41421 / (2w) = 77.2548·L·s / w pixels, so a level fits while its deviation is
// at most 0.25·w / (77.2548·s) = 0.0032361·w / s, w the distance to the sphere's near
// side: 4 m away everything fits, 1 m away the first two, 0.5 m away the first.
// Orthographic: 64 / (2·half height) pixels a unit, anywhere.
TEST(DetailLevelChoice, TheCoarsestLevelWithinAQuarterPixelOfTheTile) {
  const std::pair<ChoiceCase, std::size_t> table[] = {
      {{"near side 4 m away", perspective(0.1f), {64, 64}, 0.0f, -4.1f, 1.0f}, 3},
      {{"the same from a camera moved back", perspective(0.1f), {64, 64}, 2.0f, -2.1f, 1.0f}, 3},
      {{"near side 1 m away", perspective(0.1f), {64, 64}, 0.0f, -1.1f, 1.0f}, 2},
      {{"near side 0.5 m away", perspective(0.1f), {64, 64}, 0.0f, -0.6f, 1.0f}, 1},
      {{"near side 0.25 m away", perspective(0.1f), {64, 64}, 0.0f, -0.35f, 1.0f}, 0},
      {{"twice the scale, near side 2 m away", perspective(0.1f), {64, 64}, 0.0f, -2.2f, 2.0f}, 2},
      {{"a tile twice as high, 1 m away", perspective(0.1f), {128, 128}, 0.0f, -1.1f, 1.0f}, 1},
      {{"a wide tile of the same height, 1 m away", perspective(0.1f), {128, 64}, 0.0f, -1.1f, 1.0f}, 2},
      // 0.95 m away but clamped to the near plane at 1 m: 0.0032 fits there, not at 0.95.
      {{"near side before the near plane", perspective(1.0f), {64, 64}, 0.0f, -1.05f, 1.0f}, 2},
      {{"the same with the near plane at 0.1 m", perspective(0.1f), {64, 64}, 0.0f, -1.05f, 1.0f}, 1},
      {{"the camera inside the sphere", perspective(0.1f), {64, 64}, 0.0f, -0.05f, 1.0f}, 0},
      {{"the sphere behind the camera", perspective(0.1f), {64, 64}, 0.0f, 3.0f, 1.0f}, 0},
      // 32 pixels a unit: 0.004 · 32 = 0.128 px; 128 pixels: only 0.001 · 128 = 0.128 px fits.
      {{"orthographic, 1 unit half height", orthographic(1.0f), {64, 64}, 0.0f, -50.0f, 1.0f}, 3},
      {{"orthographic, 0.25 units half height", orthographic(0.25f), {64, 64}, 0.0f, -50.0f, 1.0f}, 1},
      {{"orthographic, the camera inside the sphere", orthographic(0.25f), {64, 64}, 0.0f, -0.05f, 1.0f}, 1},
  };
  const float deviations[] = {0.001f, 0.0032f, 0.004f};
  const app_framework::mesh::Aabb bounds{Eigen::Vector3f::Zero(), Eigen::Vector3f(0.0f, 0.0f, 0.1f)};
  for (const auto& [c, expected] : table) {
    SCOPED_TRACE(c.name);
    const Eigen::Matrix4f view_from_world =
        Eigen::Affine3f(Eigen::Translation3f(0.0f, 0.0f, -c.camera_z)).matrix();
    const Eigen::Matrix4f clip_from_world =
        c.projection.clip_from_view(static_cast<float>(c.tile[0]), static_cast<float>(c.tile[1])) * view_from_world;
    const Eigen::Matrix4f world_from_local =
        (Eigen::Translation3f(0.0f, 0.0f, c.mesh_z) * Eigen::AngleAxisf(0.7f, Eigen::Vector3f::UnitX()) *
         Eigen::Scaling(c.scale, 0.5f * c.scale, c.scale))
            .matrix();
    EXPECT_EQ(basic_render::choose_detail_level(deviations, bounds, world_from_local, clip_from_world, c.tile),
              expected);
  }
}

TEST(DetailLevelChoice, AMeshWithoutLevelsIsDrawnWhole) {
  const Eigen::Matrix4f far = perspective(0.1f).clip_from_view(64, 64) *
                              Eigen::Affine3f(Eigen::Translation3f(0.0f, 0.0f, 100.0f)).matrix();
  EXPECT_EQ(basic_render::choose_detail_level({}, {}, Eigen::Matrix4f::Identity(), far, {64, 64}), 0u);
}

}  // namespace basic_render_test
