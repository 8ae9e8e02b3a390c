// Gaussian clouds and placed splats: reading, validation and renaming.

#include <gtest/gtest.h>

#include <limits>

#include "read_support.hpp"
#include "velkora_scene_descriptor/gaussian_splat.hpp"

namespace {

using namespace velkora_scene_descriptor::gaussian_splat;
using velkora_scene_descriptor::tools::name::NameModifyKind;
using read_support::expect_errors;
using read_support::message_of;
using read_support::read;

// Reads splats and cloud sources from JSON, checks them with `validate()` and renames them.
// Reading and validating are separate steps: a document may omit every key of these records and
// still be read, and the empty asset or path that results is refused by validation. Validation
// reports one message at a time, so the order of its rules is part of what is tested. The two
// constants supply the non-finite inputs.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Checks what a splat holds when nothing was given. `asset` is left to the callers, because one of
// them sets it.
void expect_default_placement(const GaussianSplat& splat) {
  EXPECT_FALSE(splat.name);
  EXPECT_EQ(splat.position, Eigen::Vector3f::Zero());
  // `coeffs()` lists x, y, z, w, so this is the identity rotation.
  EXPECT_EQ(splat.orientation.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  EXPECT_EQ(splat.scale, Eigen::Vector3f::Ones());
  EXPECT_EQ(splat.opacity, 1.0f);
  EXPECT_EQ(splat.splat_scale, 1.0f);
  EXPECT_EQ(splat.group, 0u);
}

TEST(GaussianSplatRecords, EveryKeyTakesTheRecordDefault) {
  const auto empty = read<GaussianSplat>("{}");
  expect_default_placement(empty);
  EXPECT_EQ(empty.asset, "");
  // A short array is accepted: two of the eight values are given and the rest take their defaults.
  // Records with required fields refuse such an array by its length.
  const auto named = read<GaussianSplat>(R"([null, "cloud"])");
  expect_default_placement(named);
  EXPECT_EQ(named.asset, "cloud");
  const auto full = read<GaussianSplat>(R"({"name": "s", "asset": "c", "position": [1, 2, 3],
      "orientation": [0, 0, 0, 2], "scale": [2, 2, 2], "opacity": 0.5, "splat_scale": 3, "group": 7})");
  EXPECT_EQ(full.name, "s");
  // The quaternion is stored as written, with length 2; reading does not normalize it.
  EXPECT_EQ(full.orientation.coeffs(), Eigen::Vector4f(0, 0, 0, 2));
  EXPECT_EQ(full.group, 7u);

  const auto spec = read<GaussianCloudSpec>("{}");
  EXPECT_EQ(spec.source.path, "");
  EXPECT_FALSE(spec.source.content_type);
  // An empty array works like an empty object, down to the nested source with its empty path.
  EXPECT_EQ(read<GaussianCloudSpec>("[]").source.path, "");
  EXPECT_EQ(read<GaussianCloudSource>(R"({"path": "a.ply"})").path, "a.ply");
  EXPECT_FALSE(read<GaussianCloudSource>(R"({"content_type": null})").content_type);
  EXPECT_EQ(read<GaussianCloudSource>(R"(["a.ply", "model/ply"])").content_type, "model/ply");
}

TEST(GaussianSplatRecords, Errors) {
  // 256 fails while reading because it exceeds the u8 range of 0 to 255. A group of 8 fits the
  // type and is refused later, by `validate()`. For the orientation with five numbers, the
  // expected text counts the 4 that fit and points at the closing bracket.
  expect_errors<GaussianSplat>({
      {R"({"group": 256})", "invalid value: integer `256`, expected u8 at line 1 column 14"},
      {R"({"orientation": [0, 0, 1]})", "invalid length 3, expected a matrix array at line 1 column 25"},
      {R"({"orientation": [0, 0, 0, 1, 0]})", "invalid length 4, expected a matrix array at line 1 column 31"},
      {"5", "invalid type: integer `5`, expected struct GaussianSplat at line 1 column 1"},
  });
  expect_errors<GaussianCloudSpec>({
      {"5", "invalid type: integer `5`, expected struct GaussianCloudSpec at line 1 column 1"},
      {R"({"source": 5})", "invalid type: integer `5`, expected struct GaussianCloudSource at line 1 column 13"},
  });
}

// An asset name is the one thing a default splat lacks to be valid, so a case built on this fails
// just for the field it changes.
GaussianSplat splat(std::string asset) {
  GaussianSplat s;
  s.asset = std::move(asset);
  return s;
}

TEST(GaussianSplatValidate, FirstFailingRuleWins) {
  // The messages stand in the order in which the rules are tried: asset, opacity, multiplier,
  // scale.
  constexpr const char* asset_message = "Gaussian splat asset name must not be empty.";
  constexpr const char* opacity_message = "Gaussian splat opacity must be finite and in [0, 1].";
  constexpr const char* multiplier_message = "Gaussian splat scale multiplier must be finite and positive.";
  constexpr const char* scale_message = "Gaussian splat scale must contain finite positive values.";
  struct Case {
    const char* what;
    GaussianSplat splat;
    const char* message;
  };
  // Starts from a fresh valid splat each time, so changes do not carry over between cases.
  auto with = [](auto change) {
    GaussianSplat s = splat("cloud");
    change(s);
    return s;
  };
  // Rows with two faults fix the order: opacity 2 with an empty asset reports the asset, and
  // opacity 2 with multiplier 0 reports the opacity. The limits 0 and 1 are allowed for opacity,
  // while scale must be above zero, for which even the smallest subnormal is enough. Groups end at
  // 7.
  const Case cases[] = {
      {"default", GaussianSplat{}, asset_message},
      {"valid", splat("cloud"), "<ok>"},
      {"opacity 0", with([](auto& s) { s.opacity = 0; }), "<ok>"},
      {"opacity 1", with([](auto& s) { s.opacity = 1; }), "<ok>"},
      {"opacity NaN", with([](auto& s) { s.opacity = nan; }), opacity_message},
      {"opacity above 1", with([](auto& s) { s.opacity = 1.0001f; }), opacity_message},
      {"empty asset before opacity", [] { GaussianSplat s; s.opacity = 2; return s; }(), asset_message},
      {"opacity before multiplier", with([](auto& s) { s.opacity = 2; s.splat_scale = 0; }), opacity_message},
      {"multiplier inf", with([](auto& s) { s.splat_scale = inf; }), multiplier_message},
      {"multiplier negative", with([](auto& s) { s.splat_scale = -1; }), multiplier_message},
      {"scale zero z", with([](auto& s) { s.scale.z() = 0; }), scale_message},
      {"scale negative x", with([](auto& s) { s.scale.x() = -1; }), scale_message},
      {"scale NaN y", with([](auto& s) { s.scale.y() = nan; }), scale_message},
      {"scale subnormal", with([](auto& s) { s.scale.y() = std::numeric_limits<float>::denorm_min(); }), "<ok>"},
      {"group 7", with([](auto& s) { s.group = 7; }), "<ok>"},
      {"group 8", with([](auto& s) { s.group = 8; }), "Gaussian splat group must be smaller than 8."},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.splat.validate()), c.message) << c.what;
}

TEST(GaussianCloudValidate, ExtensionOfTheFinalName) {
  struct Case {
    const char* path;
    const char* message;
  };
  // The extension is taken from the last path component, ignoring case and a trailing slash. A
  // leading dot alone starts a name and not an extension, so ".ply" fails, whereas "..ply" has "."
  // before its extension and passes. "x.ply/.." ends in "..", which has none.
  const Case cases[] = {
      {"scene/cloud.PLY", "<ok>"},
      {"a/b.GCloud", "<ok>"},
      {"a/b.ply/", "<ok>"},
      {"..ply", "<ok>"},
      {"cloud", "Gaussian cloud path 'cloud' must use .ply or .gcloud extension."},
      {".ply", "Gaussian cloud path '.ply' must use .ply or .gcloud extension."},
      {"dir/.PLY", "Gaussian cloud path 'dir/.PLY' must use .ply or .gcloud extension."},
      {"cloud.ply.bak", "Gaussian cloud path 'cloud.ply.bak' must use .ply or .gcloud extension."},
      {"x.ply/..", "Gaussian cloud path 'x.ply/..' must use .ply or .gcloud extension."},
      {"", "Gaussian cloud path must not be empty."},
  };
  for (const Case& c : cases) {
    // The content type names a PLY model in every row, yet it does not rescue a path with the
    // wrong extension.
    EXPECT_EQ(message_of(GaussianCloudSource{c.path, "model/ply"}.validate()), c.message) << c.path;
  }
  EXPECT_EQ(message_of(read<GaussianCloudSpec>("{}").source.validate()), "Gaussian cloud path must not be empty.");
}

TEST(GaussianSplatRename, AssetFollowsUnlessKept) {
  // With false as the last argument the asset reference is renamed along with the splat; with
  // true, below, just the splat's own name changes. The absent name stays absent.
  GaussianSplat renamed = splat("cloud");
  renamed.modify_name_with_kind(NameModifyKind::Prefix, "r1_", false);
  EXPECT_FALSE(renamed.name);
  EXPECT_EQ(renamed.asset, "r1_cloud");

  GaussianSplat kept = splat("cloud");
  kept.name = "s";
  kept.modify_name_with_kind(NameModifyKind::Suffix, "_2", true);
  EXPECT_EQ(kept.name, "s_2");
  EXPECT_EQ(kept.asset, "cloud");

  GaussianSplat empty;
  empty.modify_name_with_kind(NameModifyKind::Prefix, "p_", false);
  // `asset` is a plain string, so an empty one still takes the prefix, unlike an absent optional
  // name.
  EXPECT_EQ(empty.asset, "p_");
}

}  // namespace
