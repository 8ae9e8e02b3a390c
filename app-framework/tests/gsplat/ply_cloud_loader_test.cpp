// Gaussian clouds from PLY files: decoding, the loader through the asset server, errors.

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/gsplat/gaussian_splat_plugin.hpp"
#include "app_framework/gsplat/ply_cloud_loader.hpp"

namespace app_framework::gsplat {
namespace {

using namespace std::chrono_literals;

// Column order of the rows below: 15 floats, 60 bytes per vertex. `nx` stands for a property the
// cloud has no use for, and the decoder must step over it.
const std::vector<std::string> splat_properties{"x",       "y",       "z",       "nx",      "f_dc_0", "f_dc_1",
                                                "f_dc_2",  "opacity", "scale_0", "scale_1", "scale_2", "rot_0",
                                                "rot_1",   "rot_2",   "rot_3"};

/// A binary PLY of float properties, `rows` values per vertex in property order.
std::string ply(const std::vector<std::string>& properties, const std::vector<std::vector<float>>& rows,
                const std::string& trailer = "") {
  // The vertex count comes from the rows, so header and payload agree unless a test cuts the
  // result afterwards.
  std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(rows.size()) + "\n";
  for (const std::string& name : properties) out += "property float " + name + "\n";
  out += trailer + "end_header\n";
  for (const auto& row : rows) {
    const std::size_t at = out.size();
    out.resize(at + row.size() * 4);
    // memcpy is used because the payload starts wherever the header text ends, which need not be a
    // multiple of four. The floats go out in host byte order, which fits the header on a
    // little-endian machine.
    std::memcpy(out.data() + at, row.data(), row.size() * 4);
  }
  return out;
}

// A view into the string, not a copy: the string must outlive the decoding call.
std::span<const std::byte> bytes_of(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }

TEST(PlyCloud, DecodesColourOpacityScaleAndRotation) {
  // In the first row `nx` is 9 and must leave no trace. The colour coefficients are 0, 1 and −1,
  // the opacity 0, the scales 0, log 2 and −1, and the quaternion (2, 0, 0, 2).
  const std::string file = ply(splat_properties, {{1, 2, 3, 9, 0, 1, -1, 0, 0, std::log(2.0F), -1, 2, 0, 0, 2},
                                                  {-1, 0, 0.5F, 0, 0.5F, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}});
  const auto cloud = decode_ply_cloud(bytes_of(file));
  ASSERT_TRUE(cloud.has_value()) << cloud.error();
  ASSERT_EQ(cloud->gaussians.size(), 2U);
  const Gaussian& g = cloud->gaussians[0];
  EXPECT_EQ(g.position, Eigen::Vector3f(1, 2, 3));
  // Each channel is 0.5 + 0.2820948 · f_dc, so the coefficients 0, 1 and −1 give 0.5, about 0.782
  // and about 0.218.
  EXPECT_FLOAT_EQ(g.colour.x(), 0.5F);
  EXPECT_FLOAT_EQ(g.colour.y(), 0.5F + 0.2820948F);
  EXPECT_FLOAT_EQ(g.colour.z(), 0.5F - 0.2820948F);
  // Opacity is stored before the logistic function: 0 becomes 1 / (1 + e^0) = 0.5, and the second
  // row's 2 becomes about 0.881.
  EXPECT_FLOAT_EQ(g.opacity, 0.5F);
  // Scales are stored as natural logarithms: 0 becomes 1, and log 2 becomes 2.
  EXPECT_FLOAT_EQ(g.scale.x(), 1.0F);
  EXPECT_FLOAT_EQ(g.scale.y(), 2.0F);
  EXPECT_FLOAT_EQ(g.scale.z(), std::exp(-1.0F));
  // (2, 0, 0, 2) normalised: a quarter turn about z, rot_0 the real part.
  EXPECT_NEAR(g.rotation.w(), std::sqrt(0.5F), 1e-6F);
  EXPECT_NEAR(g.rotation.z(), std::sqrt(0.5F), 1e-6F);
  EXPECT_TRUE((g.rotation * Eigen::Vector3f::UnitX()).isApprox(Eigen::Vector3f::UnitY(), 1e-6F));
  EXPECT_NEAR(cloud->gaussians[1].opacity, 1.0F / (1.0F + std::exp(-2.0F)), 1e-7F);
  // A zero quaternion carries no rotation.
  EXPECT_EQ(cloud->gaussians[1].rotation.coeffs(), Eigen::Quaternionf::Identity().coeffs());
}

TEST(PlyCloud, OtherTypesLaterElementsAndCarriageReturns) {
  // The vertex record is one byte, a double and 13 floats, 61 bytes in all. The double therefore
  // starts at offset 1, so fields must be found by summing declared sizes and read without
  // assuming alignment.
  std::string file = "ply\r\nformat binary_little_endian 1.0\r\nelement vertex 1\r\nproperty uchar tag\r\n"
                     "property double x\r\n";
  // Starts at 1 because `x` is already declared, as a double. Leaving out `nx` shows that a cloud
  // without it is accepted.
  for (std::size_t k = 1; k < splat_properties.size(); ++k)
    if (splat_properties[k] != "nx") file += "property float " + splat_properties[k] + "\r\n";
  // A list property is fine in an element after the vertices, though an error inside the vertex
  // element. With zero faces it adds no payload.
  file += "element face 0\r\nproperty list uchar int vertex_indices\r\nend_header\r\n";
  file += '\x05';
  // 0.25 is exact in both double and float, so the position can be compared for equality after the
  // conversion.
  const double x = 0.25;
  file.append(reinterpret_cast<const char*>(&x), 8);
  const std::vector<float> rest{7, 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  file.append(reinterpret_cast<const char*>(rest.data()), rest.size() * 4);
  const auto cloud = decode_ply_cloud(bytes_of(file));
  ASSERT_TRUE(cloud.has_value()) << cloud.error();
  EXPECT_EQ(cloud->gaussians[0].position, Eigen::Vector3f(0.25F, 7, 8));
}

// The name becomes the suffix of the test's name, so it may hold only letters, digits and
// underscores. The error is compared as a whole, wording included.
struct BadCase {
  const char* name;
  std::string file;
  std::string error;

  // GoogleTest finds this by argument lookup and prints the short name in place of the file's
  // contents.
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class PlyCloudError : public ::testing::TestWithParam<BadCase> {};

TEST_P(PlyCloudError, FailsWithItsReason) {
  const auto cloud = decode_ply_cloud(bytes_of(GetParam().file));
  ASSERT_FALSE(cloud.has_value());
  EXPECT_EQ(cloud.error(), GetParam().error);
}

// `NoRot3` declares no vertices, so a missing property must be reported from the header alone. In
// `Short` the header takes 375 bytes, so cutting at 400 leaves 25 of the 60 payload bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, PlyCloudError,
    ::testing::Values(
        BadCase{"OnlyPositions", ply({"x", "y", "z"}, {{0, 0, 0}}), "missing PLY property `f_dc_0`"},
        BadCase{"NoRot3", ply({splat_properties.begin(), splat_properties.end() - 1}, {}),
                "missing PLY property `rot_3`"},
        BadCase{"NotPly", "hello", "not a PLY file"},
        BadCase{"NoEndHeader", "ply\nformat binary_little_endian 1.0\n", "missing PLY end_header"},
        BadCase{"Ascii", "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n",
                "unsupported PLY format `ascii`; binary_little_endian is required"},
        BadCase{"NoVertexElement", "ply\nformat binary_little_endian 1.0\nend_header\n", "missing PLY vertex element"},
        BadCase{"VertexNotFirst",
                "ply\nformat binary_little_endian 1.0\nelement face 1\nelement vertex 1\nend_header\n",
                "the PLY vertex element must come first"},
        BadCase{"BadCount", "ply\nformat binary_little_endian 1.0\nelement vertex -2\nend_header\n",
                "invalid PLY vertex count `-2`"},
        BadCase{"ListInVertex",
                "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty list uchar int i\nend_header\n",
                "unsupported PLY vertex property type `list`"},
        BadCase{"Short", ply(splat_properties, {std::vector<float>(15, 0.0F)}).substr(0, 400),
                "PLY payload is shorter than the declared vertex data"},
        // 2^60 vertices of 60 bytes: the size wraps in 64 bits.
        BadCase{"CountOverflows",
                "ply\nformat binary_little_endian 1.0\nelement vertex 1152921504606846976\n" +
                    std::string("property float x\nproperty float y\nproperty float z\nproperty float f_dc_0\n"
                                "property float f_dc_1\nproperty float f_dc_2\nproperty float opacity\n"
                                "property float scale_0\nproperty float scale_1\nproperty float scale_2\n"
                                "property float rot_0\nproperty float rot_1\nproperty float rot_2\n"
                                "property float rot_3\nproperty float extra\n") +
                    "end_header\n",
                "PLY payload is shorter than the declared vertex data"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs real loads: the asset server reads from a temporary directory that each test fills and that
// is removed at its end.
class CloudLoading : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("app-framework-gsplat-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    asset::AssetPlugin assets;
    assets.file_path = dir;
    app.add_plugins(assets).add_plugins(GaussianSplatPlugin{});
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a load can be asked for. Binary mode keeps newline bytes in the payload unchanged.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Loads advance over several updates, so this polls until the state is final. After 2000 rounds,
  // at least two seconds of sleeping, it gives up with a default state instead of hanging, and the
  // caller's assertion decides.
  asset::LoadState settle(const asset::Handle<GaussianCloud>& handle) {
    for (int i = 0; i < 2000; ++i) {
      app.update();
      const asset::LoadState state = app.world().resource<asset::AssetServer>().load_state(handle);
      if (state.is_loaded() || state.is_failed()) return state;
      std::this_thread::sleep_for(1ms);
    }
    return {};
  }
  std::filesystem::path dir;
  app::App app;
};

TEST_F(CloudLoading, TheServerLoadsAPlyAsACloud) {
  write("room.ply", ply(splat_properties, {{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}));
  const auto handle = app.world().resource<asset::AssetServer>().load<GaussianCloud>("room.ply");
  ASSERT_TRUE(settle(handle).is_loaded());
  const GaussianCloud* cloud = app.world().resource<asset::Assets<GaussianCloud>>().get(handle.id());
  // A loaded state alone does not show that the cloud was stored, so the pointer is checked before
  // it is used.
  ASSERT_NE(cloud, nullptr);
  ASSERT_EQ(cloud->gaussians.size(), 1U);
  EXPECT_EQ(cloud->gaussians[0].position, Eigen::Vector3f(1, 2, 3));
}

TEST_F(CloudLoading, AMissingPropertyFailsTheLoadNamingPathAndProperty) {
  write("bare.ply", ply({"x", "y", "z"}, {{0, 0, 0}}));
  const auto handle = app.world().resource<asset::AssetServer>().load<GaussianCloud>("bare.ply");
  const asset::LoadState state = settle(handle);
  ASSERT_TRUE(state.is_failed());
  // The decoder's own message comes last, after the path that the load was asked for.
  EXPECT_EQ(state.error, "Failed to load Gaussian cloud bare.ply: missing PLY property `f_dc_0`");
}

}  // namespace
}  // namespace app_framework::gsplat
