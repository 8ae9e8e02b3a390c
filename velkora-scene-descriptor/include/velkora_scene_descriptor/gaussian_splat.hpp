#pragma once

// Gaussian clouds (assets) and the splats that place them in a scene.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::gaussian_splat {

/// The file of a Gaussian cloud.
struct GaussianCloudSource {
  std::filesystem::path path;
  std::optional<std::string> content_type;

  /// "Gaussian cloud path must not be empty." for an empty path; "Gaussian cloud path '{}'
  /// must use .ply or .gcloud extension." when the extension of the final name (trailing
  /// separators ignored; the text after its last dot, none when that dot leads the name)
  /// is neither, in any letter case.
  std::expected<void, std::string> validate() const;
};

constexpr auto serde_declaration(std::type_identity<GaussianCloudSource>) {
  using namespace serde;
  return record_with_default<GaussianCloudSource>("GaussianCloudSource", field("path", &GaussianCloudSource::path),
                                                  field("content_type", &GaussianCloudSource::content_type));
}

/// A Gaussian-cloud asset.
struct GaussianCloudSpec {
  GaussianCloudSource source;
};

constexpr auto serde_declaration(std::type_identity<GaussianCloudSpec>) {
  return serde::record_with_default<GaussianCloudSpec>("GaussianCloudSpec",
                                                       serde::field("source", &GaussianCloudSpec::source));
}

/// Upper bound (exclusive) of a splat's visual group.
inline constexpr std::uint8_t MAX_SPLAT_GROUPS = 8;

/// One placed instance of a Gaussian-cloud asset, relative to its parent frame (the world
/// or the owning link).
struct GaussianSplat {
  std::optional<std::string> name;
  /// A key of the asset set's `gaussian_clouds`.
  std::string asset;
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// x, y, z, w.
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f scale = Eigen::Vector3f::Ones();
  float opacity = 1.0f;
  float splat_scale = 1.0f;
  std::uint8_t group = 0;

  /// The first failing of, in order: an empty `asset`; `opacity` finite in [0, 1];
  /// `splat_scale` finite and positive; each of `scale`'s components finite and positive;
  /// `group` below MAX_SPLAT_GROUPS.
  std::expected<void, std::string> validate() const;

  /// The name when present and, unless `keep_asset_names`, the asset.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<GaussianSplat>) {
  using namespace serde;
  using G = GaussianSplat;
  return record_with_default<G>("GaussianSplat", field("name", &G::name), field("asset", &G::asset),
                   field("position", &G::position), field("orientation", &G::orientation), field("scale", &G::scale),
                   field("opacity", &G::opacity), field("splat_scale", &G::splat_scale), field("group", &G::group));
}

}  // namespace velkora_scene_descriptor::gaussian_splat
