// The splat environment baker end to end on lavapipe: a cloud on a sphere around the
// origin, coloured by the axis each splat lies nearest, captured, stitched and baked.

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "app_framework/image/image_loader.hpp"
#include "support/ply_files.hpp"
#include "tarvenapp/gs_ibl_baker/run_from_args.hpp"

namespace tarvenapp::gs_ibl_baker::imp {
namespace {

using gs_baker_test::listing;

/// The colour of each face's direction, in face-table order.
const std::array<Eigen::Vector3f, 6> axis_colours{{{0.9f, 0.1f, 0.1f},
                                                   {0.1f, 0.9f, 0.9f},
                                                   {0.1f, 0.9f, 0.1f},
                                                   {0.9f, 0.1f, 0.9f},
                                                   {0.1f, 0.1f, 0.9f},
                                                   {0.9f, 0.9f, 0.1f}}};

// The component of largest magnitude picks the axis and its sign picks the side, so the result
// indexes `axis_colours` as +X, −X, +Y, −Y, +Z, −Z. For (0.2, −0.9, 0.3) y wins and is negative,
// giving 3. The `>=` tests settle ties in favour of x, then y, and a zero vector gives 0.
std::size_t nearest_axis(const Eigen::Vector3f& d) {
  const Eigen::Vector3f a = d.cwiseAbs();
  if (a.x() >= a.y() && a.x() >= a.z()) return d.x() >= 0 ? 0 : 1;
  if (a.y() >= a.z()) return d.y() >= 0 ? 2 : 3;
  return d.z() >= 0 ? 4 : 5;
}

/// 600 splats on a Fibonacci sphere of radius 5 in the usual splat layout.
std::string sphere_ply() {
  // The vertex count here must equal the loop's 600, and the property order below must equal the
  // order of `row`, since the body is raw floats with nothing to mark where a field starts.
  std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex 600\n";
  for (const char* name : {"x", "y", "z", "f_dc_0", "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
                           "rot_0", "rot_1", "rot_2", "rot_3"})
    out += std::string("property float ") + name + "\n";
  out += "end_header\n";
  // The golden angle, about 2.4 radians: turning by it at each step keeps successive splats from
  // lining up in columns.
  const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
  for (int i = 0; i < 600; ++i) {
    // The middle of the i-th of 600 equal slices in z, from 0.9983 down to −0.9983. Equal slices
    // of a sphere have equal area, so the cover is even, and z never reaches ±1, which keeps the
    // root below positive.
    const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 600.0f;
    const float r = std::sqrt(1.0f - z * z);
    const Eigen::Vector3f d(r * std::cos(golden * static_cast<float>(i)), r * std::sin(golden * static_cast<float>(i)), z);
    const Eigen::Vector3f c = axis_colours[nearest_axis(d)];
    // Scales are stored as logarithms. A radius of 0.7 is close to the spacing of 600 points on
    // this sphere (area 314, about 0.52 each), so neighbours overlap into a closed shell.
    const float scale = std::log(0.7f);
    // Colour is stored as the degree-0 harmonic coefficient, colour = 0.5 + 0.2820948 · f_dc, so
    // 0.9 becomes about 1.418. Opacity is a logit: 6 is about 0.998 after the sigmoid. The
    // rotation is the identity, w first.
    const std::vector<float> row{5 * d.x(), 5 * d.y(), 5 * d.z(), (c.x() - 0.5f) / 0.2820948f,
                                 (c.y() - 0.5f) / 0.2820948f, (c.z() - 0.5f) / 0.2820948f, 6.0f, scale, scale, scale,
                                 1, 0, 0, 0};
    out += gs_baker_test::float_bytes(row);
  }
  return out;
}

TEST(GsIblBaker, LeavesExactlyTheTwoCubeMaps) {
  const auto dir = gs_baker_test::scratch_dir();
  gs_baker_test::write_file(dir / "sphere.ply", sphere_ply());
  const auto result = run_from_args({"--ply", (dir / "sphere.ply").string(), "--out", (dir / "out").string(),
                                     "--resolution", "16"});
  ASSERT_TRUE(result.has_value()) << result.error();
  // The whole listing is compared, so a leftover capture directory or face picture fails the test
  // too.
  EXPECT_EQ(listing(dir / "out"), (std::vector<std::string>{"diffuse.ktx2", "specular.ktx2"}));
}

TEST(GsIblBaker, AFileOfTheUsersKeepsTheCaptureDirectory) {
  const auto dir = gs_baker_test::scratch_dir();
  gs_baker_test::write_file(dir / "sphere.ply", sphere_ply());
  // The directory and its file exist before the run, so the baker captures into a directory it did
  // not make.
  std::filesystem::create_directories(dir / "out" / "capture");
  gs_baker_test::write_file(dir / "out" / "capture" / "notes.txt", "mine");
  const auto result = run_from_args({"--ply", (dir / "sphere.ply").string(), "--out", (dir / "out").string(),
                                     "--resolution", "16"});
  ASSERT_TRUE(result.has_value()) << result.error();
  // The run's own face pictures are gone, while the foreign file and the directory holding it
  // stay.
  EXPECT_EQ(listing(dir / "out"),
            (std::vector<std::string>{"capture", "capture/notes.txt", "diffuse.ktx2", "specular.ktx2"}));
}

TEST(GsIblBaker, ACaptureDirectoryThatCannotBeMadeEndsTheRunWithItsText) {
  const auto dir = gs_baker_test::scratch_dir();
  gs_baker_test::write_file(dir / "sphere.ply", sphere_ply());
  // A regular file where the output directory should go makes creating anything beneath it fail.
  gs_baker_test::write_file(dir / "out", "a file, not a directory");
  const auto result = run_from_args({"--ply", (dir / "sphere.ply").string(), "--out", (dir / "out").string(),
                                     "--resolution", "16"});
  ASSERT_FALSE(result.has_value());
  // `rfind` from position 0 matches only at the start, so this checks the prefix and leaves the
  // text after it open.
  EXPECT_EQ(result.error().rfind("failed to create capture directory: ", 0), 0U) << result.error();
}

TEST(GsIblBaker, DebugKeepsThePanoramaTablesAndFacesAndThePanoramaLooksTheRightWay) {
  const auto dir = gs_baker_test::scratch_dir();
  gs_baker_test::write_file(dir / "sphere.ply", sphere_ply());
  const auto result = run_from_args({"--ply", (dir / "sphere.ply").string(), "--out", (dir / "out").string(),
                                     "--resolution", "16", "--debug"});
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(listing(dir / "out"),
            (std::vector<std::string>{"capture", "capture/neg_x.png", "capture/neg_y.png", "capture/neg_z.png",
                                      "capture/pos_x.png", "capture/pos_y.png", "capture/pos_z.png", "diffuse.ktx2",
                                      "diffuse_brdf_lut.png", "environment.png", "specular.ktx2",
                                      "specular_brdf_lut.png"}));

  // environment.png (64 × 32): three quarters across at mid-height looks along +X.
  std::ifstream in(dir / "out" / "environment.png", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto environment =
      app_framework::image::decode_image(std::as_bytes(std::span(bytes)), app_framework::image::ImageFormat::Png);
  ASSERT_TRUE(environment.has_value()) << environment.error();
  ASSERT_EQ(environment->width, 64U);
  ASSERT_EQ(environment->height, 32U);
  // Row 16, column 48, four bytes a pixel: offset 4288. The size checks above must come first, as
  // the offset assumes a width of 64.
  const auto* p = reinterpret_cast<const std::uint8_t*>(&environment->rgba[(16 * 64 + 48) * 4]);
  // 6 is no face's index, and the starting distance exceeds that of any two colours, so the first
  // candidate always replaces both.
  std::size_t nearest = 6;
  float best = 1e9f;
  for (std::size_t k = 0; k < 6; ++k) {
    // The nearest colour is asked for, not an exact one, as blending shifts the value. The table's
    // closest colours are 0.8 apart, so an error below 0.4 cannot change the answer.
    const float d = (Eigen::Vector3f(p[0], p[1], p[2]) / 255.0f - axis_colours[k]).norm();
    if (d < best) best = d, nearest = k;
  }
  EXPECT_EQ(nearest, 0U) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
}

TEST(GsIblBaker, ACloudOfBarePositionsFailsItsLoadAndWritesNoCubeMap) {
  const auto dir = gs_baker_test::scratch_dir();
  gs_baker_test::write_file(dir / "bare.ply", gs_baker_test::points_ply({{0, 0, 0}, {1, 1, 1}}));
  const auto result = run_from_args({"--ply", (dir / "bare.ply").string(), "--out", (dir / "out").string(),
                                     "--resolution", "16"});
  ASSERT_FALSE(result.has_value());
  // The message names the resolved path, so the expected text is built from the canonical one,
  // which needs the file to exist already.
  const std::string ply = std::filesystem::canonical(dir / "bare.ply").string();
  EXPECT_EQ(result.error(), "failed to load 3DGS asset " + ply + ": Failed to load Gaussian cloud " + ply +
                                ": missing PLY property `f_dc_0`");
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "specular.ktx2"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "diffuse.ktx2"));
}

}  // namespace
}  // namespace tarvenapp::gs_ibl_baker::imp
