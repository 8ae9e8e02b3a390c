// Six single-colour faces stitched into the panorama, and the face camera poses.

#include <gtest/gtest.h>

#include "tarvenapp/gs_ibl_baker/faces.hpp"
#include "tarvenapp/gs_ibl_baker/stitch.hpp"

namespace tarvenapp::gs_ibl_baker::imp {
namespace {

/// Face k is filled with (10·k + 1, 10·k + 2, 10·k + 3).
std::array<RgbImage, 6> single_colour_faces(std::uint32_t size) {
  std::array<RgbImage, 6> faces;
  for (std::size_t k = 0; k < 6; ++k) {
    faces[k] = {size, size, {}};
    for (std::uint32_t p = 0; p < size * size; ++p)
      for (std::uint8_t c = 0; c < 3; ++c) faces[k].pixels.push_back(static_cast<std::uint8_t>(10 * k + 1 + c));
  }
  return faces;
}

std::size_t face_at(const RgbImage& image, std::uint32_t row, std::uint32_t column) {
  return (image.pixels[(std::size_t{row} * image.width + column) * 3] - 1) / 10;
}

TEST(Stitch, DirectionsLandOnTheirFaces) {
  const RgbImage panorama = stitch_panorama(single_colour_faces(8), 8);
  ASSERT_EQ(panorama.width, 32U);
  ASSERT_EQ(panorama.height, 16U);
  EXPECT_EQ(face_at(panorama, 0, 16), static_cast<std::size_t>(FaceIndex::PositiveZ));
  EXPECT_EQ(face_at(panorama, 15, 16), static_cast<std::size_t>(FaceIndex::NegativeZ));
  EXPECT_EQ(face_at(panorama, 8, 16), static_cast<std::size_t>(FaceIndex::NegativeY));
  EXPECT_EQ(face_at(panorama, 8, 24), static_cast<std::size_t>(FaceIndex::PositiveX));
  EXPECT_EQ(face_at(panorama, 8, 8), static_cast<std::size_t>(FaceIndex::NegativeX));
  EXPECT_EQ(face_at(panorama, 8, 0), static_cast<std::size_t>(FaceIndex::PositiveY));
}

TEST(Stitch, Resolution512GivesTheFullPanorama) {
  const RgbImage panorama = stitch_panorama(single_colour_faces(512), 512);
  EXPECT_EQ(panorama.width, 2048U);
  EXPECT_EQ(panorama.height, 1024U);
  EXPECT_EQ(panorama.pixels.size(), 2048U * 1024U * 3U);
  EXPECT_EQ(face_at(panorama, 0, 1024), static_cast<std::size_t>(FaceIndex::PositiveZ));
  EXPECT_EQ(face_at(panorama, 512, 1024), static_cast<std::size_t>(FaceIndex::NegativeY));
  EXPECT_EQ(face_at(panorama, 512, 1536), static_cast<std::size_t>(FaceIndex::PositiveX));
}

TEST(Stitch, SamplesTheFaceTexelTheDirectionPointsAt) {
  // A +X face with a distinct value in each texel: a panorama pixel just above the horizon
  // and past three quarters across takes the texel its direction lands on.
  auto faces = single_colour_faces(4);
  for (std::uint32_t t = 0; t < 16; ++t) faces[0].pixels[t * 3] = static_cast<std::uint8_t>(100 + t);
  const RgbImage panorama = stitch_panorama(faces, 4);
  // Row 3, column 13: λ = π/16, φ = 11π/16, w ≈ (0.815, 0.545, 0.195) on +X, whose right
  // is −Y: a ≈ −0.67 → column ⌊0.165·3⌋ = 0, b ≈ 0.24 → row ⌊0.38·3⌋ = 1.
  EXPECT_EQ(panorama.pixels[(3 * 16 + 13) * 3], 100 + 1 * 4 + 0);
}

TEST(Faces, CameraLooksAlongForwardWithUpAndSitsAtTheCentre) {
  const Eigen::Vector3f centre(1, -2, 3);
  for (const FaceSpec& spec : face_table()) {
    const auto transform = compute_transform(spec.index, centre);
    EXPECT_EQ(transform.translation, centre);
    EXPECT_EQ(transform.scale, Eigen::Vector3f::Ones());
    EXPECT_TRUE((transform.rotation * Eigen::Vector3f(0, 0, -1)).isApprox(spec.forward, 1e-6F)) << spec.name;
    EXPECT_TRUE((transform.rotation * Eigen::Vector3f::UnitY()).isApprox(spec.up, 1e-6F)) << spec.name;
    EXPECT_TRUE((transform.rotation * Eigen::Vector3f::UnitX()).isApprox(spec.right(), 1e-6F)) << spec.name;
  }
  EXPECT_EQ(display_name(FaceIndex::PositiveX), "PositiveX");
  EXPECT_EQ(display_name(FaceIndex::NegativeZ), "NegativeZ");
}

}  // namespace
}  // namespace tarvenapp::gs_ibl_baker::imp
