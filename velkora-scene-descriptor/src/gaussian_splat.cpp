/*
 * Checks and renames Gaussian splats and checks the file paths of Gaussian clouds. The checks look
 * at values alone: a path is judged by its text without opening the file, and a splat's asset name
 * is tested for being non-empty, not for existing. Each validate returns the message of the first
 * rule broken.
 */
#include "velkora_scene_descriptor/gaussian_splat.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

namespace velkora_scene_descriptor::gaussian_splat {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // std::tolower is undefined for negative values other than EOF, and char may be signed, so
    // bytes above 127 must go through unsigned char first.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

/// The text after the last dot of the path's final name, trailing separators ignored;
/// empty when the name has no dot, only a leading one, or is "." or "..".
std::string_view extension_of(std::string_view path) {
  // For "a/b.PLY/" the trailing slash is cut, the final name is "b.PLY" and the result is "PLY". A
  // path made up of slashes has no final name and gives an empty result, as does "a/.ply", whose
  // dot comes first.
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return {};
  const std::string_view trimmed = path.substr(0, end + 1);
  const std::size_t slash = trimmed.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (name == "..") return {};
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

}  // namespace

std::expected<void, std::string> GaussianCloudSource::validate() const {
  const std::string& text = path.native();
  if (text.empty()) return std::unexpected(std::string("Gaussian cloud path must not be empty."));
  if (!equals_ignoring_case(extension_of(text), "ply") && !equals_ignoring_case(extension_of(text), "gcloud")) {
    return std::unexpected(fmt::format("Gaussian cloud path '{}' must use .ply or .gcloud extension.", text));
  }
  return {};
}

std::expected<void, std::string> GaussianSplat::validate() const {
  if (asset.empty()) return std::unexpected(std::string("Gaussian splat asset name must not be empty."));
  // NaN and infinities are refused; both ends of the range are allowed, so a fully transparent
  // splat is valid. The scale checks below differ in refusing zero.
  if (!(std::isfinite(opacity) && opacity >= 0.0f && opacity <= 1.0f)) {
    return std::unexpected(std::string("Gaussian splat opacity must be finite and in [0, 1]."));
  }
  if (!(std::isfinite(splat_scale) && splat_scale > 0.0f)) {
    return std::unexpected(std::string("Gaussian splat scale multiplier must be finite and positive."));
  }
  for (const float component : scale) {
    if (!(std::isfinite(component) && component > 0.0f)) {
      return std::unexpected(std::string("Gaussian splat scale must contain finite positive values."));
    }
  }
  // Groups count from zero, so MAX_SPLAT_GROUPS itself is already out of range.
  if (group >= MAX_SPLAT_GROUPS) {
    return std::unexpected(fmt::format("Gaussian splat group must be smaller than {}.", MAX_SPLAT_GROUPS));
  }
  return {};
}

void GaussianSplat::modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix,
                                          bool keep_asset_names) {
  tools::name::modify_name_with_kind(name, kind, affix);
  // With keep_asset_names set, the splat gets its new name but goes on referring to the asset by
  // the old one.
  if (!keep_asset_names) tools::name::modify_name_with_kind(asset, kind, affix);
}

}  // namespace velkora_scene_descriptor::gaussian_splat
