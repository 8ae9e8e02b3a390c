// Crate files written by public tools (testdata/usd/real/): what they hold, their round
// trip through the test writer, and damaged copies of them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <regex>

#include "fixture_path.hpp"
#include "support/crate_writer.hpp"
#include "support/largest_allocation.hpp"
#include "usd/stage.hpp"
#include "usd/usdc_reader.hpp"

namespace usd {
namespace {

using ::testing::ElementsAreArray;
using testing::fixture;

struct MeshCounts {
  std::string path;
  std::size_t points = 0;
  std::size_t faces = 0;
};

struct RealFile {
  std::string name;
  /// Prims in default traversal order with their type names.
  std::vector<std::string> prims;
  std::vector<MeshCounts> meshes;
  /// Meshes with an authored extent.
  std::size_t extents = 0;
};

const std::vector<RealFile>& real_files() {
  static const std::vector<RealFile> files{
      {"real/surfaces_fixed.usd",
       {"/Surfaces Scope", "/Surfaces/mesh_d0a294a5_df57_48a3_950f_b8df583f5069 Mesh",
        "/Surfaces/mesh_d5e61067_93d0_4f01_b1ea_1b139c135ff5 Mesh"},
       {{"/Surfaces/mesh_d0a294a5_df57_48a3_950f_b8df583f5069", 24, 12},
        {"/Surfaces/mesh_d5e61067_93d0_4f01_b1ea_1b139c135ff5", 24, 12}},
       0},
      {"real/surfaces_prismatic.usd",
       {"/Surfaces Scope", "/Surfaces/mesh_e0ffd775_eb65_4519_ad6c_5723142200de Mesh",
        "/Surfaces/mesh_122df4b1_cd46_4c84_a96f_2395e0d850b8 Mesh"},
       {{"/Surfaces/mesh_e0ffd775_eb65_4519_ad6c_5723142200de", 36, 20},
        {"/Surfaces/mesh_122df4b1_cd46_4c84_a96f_2395e0d850b8", 36, 20}},
       0},
      {"real/curved_surface.usd", {"/root Xform", "/root/cloth Mesh"}, {{"/root/cloth", 14, 12}}, 1},
  };
  return files;
}

template <class T>
const T& default_of(const Prim& prim, const std::string& name) {
  const Property* property = prim.property(name);
  EXPECT_TRUE(property && property->default_value) << prim.path << "." << name;
  static const T none{};
  if (!property || !property->default_value) return none;
  const T* data = property->default_value->get<T>();
  EXPECT_TRUE(data) << prim.path << "." << name << " = " << property->default_value->render();
  return data ? *data : none;
}

TEST(UsdcRealFiles, PrimsAndMeshesReadWhole) {
  for (const RealFile& file : real_files()) {
    SCOPED_TRACE(file.name);
    auto stage = Stage::open(fixture(file.name));
    ASSERT_TRUE(stage) << stage.error().message();
    EXPECT_TRUE(stage->errors().empty());
    std::vector<std::string> prims;
    for (const Prim* prim : stage->traverse(is_default_traversed)) prims.push_back(std::string(prim->path) + " " + prim->type_name);
    EXPECT_THAT(prims, ElementsAreArray(file.prims));
    std::size_t extents = 0;
    for (const MeshCounts& expected : file.meshes) {
      SCOPED_TRACE(expected.path);
      const Prim* mesh = stage->prim(expected.path);
      ASSERT_TRUE(mesh);
      const auto& points = default_of<TupleArray>(*mesh, "points");
      const auto& counts = default_of<std::vector<std::int64_t>>(*mesh, "faceVertexCounts");
      const auto& indices = default_of<std::vector<std::int64_t>>(*mesh, "faceVertexIndices");
      ASSERT_EQ(points.width, 3u);
      std::size_t point_count = points.components.size() / 3;
      EXPECT_EQ(point_count, expected.points);
      EXPECT_EQ(counts.size(), expected.faces);
      EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::int64_t{0}),
                static_cast<std::int64_t>(indices.size()));
      EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](std::int64_t n) { return n >= 3; }));
      EXPECT_TRUE(std::all_of(indices.begin(), indices.end(), [&](std::int64_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < point_count;
      }));
      const Property* extent = mesh->property("extent");
      if (!extent || !extent->default_value) continue;
      ++extents;
      const auto& box = *extent->default_value->get<TupleArray>();
      ASSERT_EQ(box.components.size(), 6u);
      for (std::size_t p = 0; p < point_count; ++p) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
          double x = points.components[3 * p + axis];
          EXPECT_LE(box.components[axis], x) << "point " << p << " axis " << axis;
          EXPECT_GE(box.components[3 + axis], x) << "point " << p << " axis " << axis;
        }
      }
    }
    EXPECT_EQ(extents, file.extents);
  }
}

TEST(UsdcRealFiles, CustomDataAndLayerDataReadAsNestedDictionaries) {
  auto fixed = read_layer_file(fixture("real/surfaces_fixed.usd"));
  ASSERT_TRUE(fixed) << fixed.error().message();
  EXPECT_EQ(fixed->spec("/Surfaces/mesh_d0a294a5_df57_48a3_950f_b8df583f5069")->field("customData")->render(),
            "dictionary {\"name\": string \"rb_a - Primary\", \"uuid\": string "
            "\"d0a294a5-df57-48a3-950f-b8df583f5069\"}");
  auto curved = read_layer_file(fixture("real/curved_surface.usd"));
  ASSERT_TRUE(curved) << curved.error().message();
  const auto& layer_data = *curved->spec("/")->field("customLayerData")->get<Dictionary>();
  const auto& cameras = *layer_data.entries.at("cameraSettings").get<Dictionary>();
  EXPECT_EQ(cameras.entries.at("Front").render(),
            "dictionary {\"position\": double3 (0.0, 0.0, 5.0), \"radius\": double 5.0}");
  EXPECT_EQ(cameras.entries.at("boundCamera").render(), "string \"/OmniverseKit_Persp\"");
  EXPECT_EQ(layer_data.entries.at("renderSettings").render(), "dictionary {}");
  EXPECT_EQ(curved->spec("/root/cloth.xformOp:transform")->field("default")->render_data(),
            "((1.0, 0.0, 0.0, 0.0), (0.0, 1.0, 0.0, 0.0), (0.0, 0.0, 1.0, 0.0), (0.0, 0.0, 0.0, 1.0))");
}

// The test writer stores every value kind these files hold: reading its crate of a real
// file gives the same layer again.
TEST(UsdcRealFiles, TheTestWriterRoundTripsThem) {
  for (const RealFile& file : real_files()) {
    auto layer = read_layer_file(fixture(file.name));
    ASSERT_TRUE(layer) << layer.error().message();
    auto again = parse_usdc(testing::write_usdc(*layer), file.name);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(again->dump(), layer->dump()) << file.name;
  }
}

// LZ4 expands a byte to at most 255.
constexpr std::size_t kAllocationFloor = 64 * 1024;
constexpr std::size_t kAllocationPerByte = 255;

/// Reads damaged bytes: a failed read names the part of the file it was reading and a
/// byte offset inside it, and no single allocation exceeds what the file's size
/// justifies.
bool reads_or_fails_located(std::string_view bytes, const std::string& what) {
  testing::start_allocation_probe();
  auto layer = parse_usdc(bytes, "f.usdc");
  std::size_t largest = testing::stop_allocation_probe();
  EXPECT_LE(largest, kAllocationFloor + kAllocationPerByte * bytes.size()) << what;
  if (layer) return true;
  static const std::regex located(
      "f\\.usdc: invalid USD crate file: (BOOTSTRAP|TOC|TOKENS|STRINGS|FIELDS|FIELDSETS|PATHS|SPECS|VALUES) at byte "
      "([0-9]+): .+");
  std::smatch match;
  const std::string message = layer.error().message();
  EXPECT_TRUE(std::regex_match(message, match, located)) << what << ": " << message;
  if (!match.empty()) {
    EXPECT_LE(std::stoull(match[2]), bytes.size()) << what << ": " << message;
  }
  return false;
}

/// The section, or the table of contents or header, that holds each byte.
std::vector<std::string> parts_of(const std::string& bytes) {
  std::vector<std::string> parts(bytes.size(), "VALUES");
  std::fill_n(parts.begin(), 88, "BOOTSTRAP");
  std::uint64_t toc = 0, count = 0;
  std::memcpy(&toc, bytes.data() + 16, 8);
  std::memcpy(&count, bytes.data() + toc, 8);
  std::fill(parts.begin() + static_cast<std::ptrdiff_t>(toc), parts.end(), "TOC");
  for (std::uint64_t i = 0; i < count; ++i) {
    const char* entry = bytes.data() + toc + 8 + 32 * i;
    std::int64_t start = 0, size = 0;
    std::memcpy(&start, entry + 16, 8);
    std::memcpy(&size, entry + 24, 8);
    std::fill_n(parts.begin() + start, size, std::string(entry, strnlen(entry, 16)));
  }
  return parts;
}

TEST(UsdcRealFiles, DamagedCopiesReadOrFailNamingASectionAndAnOffset) {
  for (const RealFile& file : real_files()) {
    SCOPED_TRACE(file.name);
    std::string bytes = testing::read_text(fixture(file.name));
    for (std::size_t size = 0; size < bytes.size(); size += 64) {
      EXPECT_FALSE(reads_or_fails_located(std::string_view(bytes).substr(0, size), "cut at " + std::to_string(size)));
    }
    // Every byte of every part flipped three ways; each part must see failures, and a
    // flip in value data or padding may still read.
    std::vector<std::string> parts = parts_of(bytes);
    std::map<std::string, std::size_t> failures;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (unsigned mask : {0x01u, 0x80u, 0xFFu}) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ mask);
        if (!reads_or_fails_located(damaged, parts[at] + " byte " + std::to_string(at) + " ^ " + std::to_string(mask)))
          ++failures[parts[at]];
      }
    }
    for (const char* part : {"BOOTSTRAP", "TOC", "TOKENS", "STRINGS", "FIELDS", "FIELDSETS", "PATHS", "SPECS", "VALUES"})
      EXPECT_GT(failures[part], 0u) << part;
  }
}

}  // namespace
}  // namespace usd
