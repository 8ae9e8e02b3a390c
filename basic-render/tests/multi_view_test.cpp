/*
 * Checks the arithmetic behind batched views on the CPU, without an app or a GPU. A grid divides
 * the target into tiles, extraction pairs view matrices with a projection, and the remaining tests
 * cover the tile count per row, the spacing of uniform slots and the mesh matrix. Matrices and
 * sizes are chosen so that a swapped order or a wrong rounding changes the result.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "basic_render/multi_view.hpp"
#include "tarven_utils/fault.hpp"

namespace basic_render_test {

using basic_render::BatchedCamera;
using basic_render::PixelPair;

TEST(BatchedCameraTest, TilesFollowRowsTopDownWithXFastest) {
  const BatchedCamera camera = BatchedCamera::grid(2, 2, 640, 480, {});
  EXPECT_EQ(camera.physical_size, (PixelPair{320, 240}));
  // Tile i sits at (i % 2 · 320, i / 2 · 240), so index 2 starts the second row at (0, 240).
  EXPECT_EQ(camera.physical_positions, (std::vector<PixelPair>{{0, 0}, {320, 0}, {0, 240}, {320, 240}}));
  EXPECT_FALSE(camera.clip_from_view);
  EXPECT_EQ(camera.columns, 2u);
  EXPECT_EQ(camera.rows, 2u);
}

TEST(BatchedCameraTest, RemaindersOfTheSizeBelongToNoTile) {
  const BatchedCamera camera = BatchedCamera::grid(3, 3, 100, 100, {});
  EXPECT_EQ(camera.physical_size, (PixelPair{33, 33}));
  ASSERT_EQ(camera.physical_positions.size(), 9u);
  // 100 / 3 rounds down to 33. The last tile starts at 66 and ends before 99, which leaves one
  // column and one row uncovered.
  EXPECT_EQ(camera.physical_positions.back(), (PixelPair{66, 66}));
}

TEST(BatchedCameraTest, AGridWithoutTilesIsAFault) {
  // Either count alone being zero must be refused, as the tile size is a division by both.
  EXPECT_THROW(BatchedCamera::grid(0, 2, 64, 64, {}), tarven_utils::Fault);
  EXPECT_THROW(BatchedCamera::grid(2, 0, 64, 64, {}), tarven_utils::Fault);
}

TEST(BatchedCameraTest, ExtractionMultipliesTheProjectionIntoEveryViewUnlessTheCameraHasItsOwn) {
  Eigen::Matrix4f projection = Eigen::Matrix4f::Identity();
  // The scale makes the order of multiplication visible: projection · view_a has 2 at (0, 3),
  // while the reverse product has 1.
  projection(0, 0) = 2.0f;
  Eigen::Matrix4f view_a = Eigen::Matrix4f::Identity(), view_b = Eigen::Matrix4f::Identity();
  view_a(0, 3) = 1.0f;
  view_b(1, 3) = -3.0f;
  BatchedCamera camera = BatchedCamera::grid(2, 2, 128, 128, {view_a, view_b});
  const auto own = basic_render::extract_batch_camera(camera, projection);
  ASSERT_EQ(own.view_count, 2u);
  EXPECT_TRUE(own.clip_from_worlds[0].isApprox(projection * view_a));
  EXPECT_TRUE(own.clip_from_worlds[1].isApprox(projection * view_b));
  // All four tiles keep their positions although only two views exist, so view_count and the
  // number of positions may differ.
  EXPECT_EQ(own.physical_positions.size(), 4u);
  EXPECT_EQ(own.physical_size, (PixelPair{64, 64}));

  Eigen::Matrix4f replacement = Eigen::Matrix4f::Identity();
  replacement(2, 2) = -1.0f;
  camera.clip_from_view = replacement;
  const auto replaced = basic_render::extract_batch_camera(camera, projection);
  // The replacement has 1 at (0, 0) where the passed projection has 2, so using the wrong one
  // cannot go unnoticed.
  EXPECT_TRUE(replaced.clip_from_worlds[1].isApprox(replacement * view_b));
}

TEST(BatchedCameraTest, MoreViewsThanTilesIsAFault) {
  // The grid itself accepts more views than tiles. The fault comes at extraction, so the camera is
  // built outside the EXPECT_THROW.
  const BatchedCamera camera = BatchedCamera::grid(1, 1, 64, 64, {Eigen::Matrix4f::Identity(), Eigen::Matrix4f::Identity()});
  EXPECT_THROW(basic_render::extract_batch_camera(camera, Eigen::Matrix4f::Identity()), tarven_utils::Fault);
}

TEST(BatchGridTest, TilesPerRowIsTheCeilingOfTheRootOfTheWorldCount) {
  // The cases sit on both sides of perfect squares: 4 worlds fit 2 per row, while 5 already need
  // 3.
  const std::pair<std::size_t, std::uint32_t> cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {16, 4}, {17, 5}};
  for (const auto& [worlds, side] : cases) EXPECT_EQ(basic_render::tiles_per_row(worlds), side) << worlds;
}

TEST(BatchUniformsTest, SlotsAre64BytesApartUpToThatAlignmentAndOneAlignmentApartAbove) {
  // In these cases the stride is the larger of 64 and the alignment. 64 bytes is one 4×4 float
  // matrix.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{16, 64}, {32, 64}, {64, 64}, {128, 128}, {256, 256}};
  for (const auto& [alignment, stride] : cases) EXPECT_EQ(basic_render::batch_uniform_stride(alignment), stride);
}

TEST(BatchUniformsTest, AMeshMatrixIsTranslationRotationScaleInColumns) {
  app_framework::transform::Transform transform;
  transform.translation = {1, 2, 3};
  transform.scale = {2, 1, 1};
  const Eigen::Matrix4f matrix = basic_render::world_from_local(transform);
  EXPECT_EQ(matrix.col(0), Eigen::Vector4f(2, 0, 0, 0));
  EXPECT_EQ(matrix.col(1), Eigen::Vector4f(0, 1, 0, 0));
  EXPECT_EQ(matrix.col(2), Eigen::Vector4f(0, 0, 1, 0));
  EXPECT_EQ(matrix.col(3), Eigen::Vector4f(1, 2, 3, 1));
  // Column-major in memory, as the shader reads it.
  EXPECT_EQ(matrix.data()[12], 1.0f);

  transform.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Eigen::Vector3f::UnitZ()));
  const Eigen::Matrix4f rotated = basic_render::world_from_local(transform);
  // Scale has to act before rotation: (2, 0, 0) turns into (0, 2, 0), whereas scaling last would
  // give (0, 1, 0). The tolerance is needed because the cosine of a rounded π/2 is not exactly 0.
  EXPECT_TRUE(rotated.col(0).isApprox(Eigen::Vector4f(0, 2, 0, 0), 1e-6f)) << "the rotated x axis, scaled by 2";
}

}  // namespace basic_render_test
