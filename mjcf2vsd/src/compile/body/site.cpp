/*
 * Converts parsed sites and Gaussian splats, the markers and point-cloud instances a body can
 * carry, into scene records. Both overloads resolve the orientation first and return its error if
 * that fails, then move the strings over and fill in defaults. They share a small helper for
 * optional vectors.
 */
#include "mjcf2vsd/compile/body/site.hpp"

namespace mjcf2vsd::compile::body {

namespace {

namespace vsd = velkora_scene_descriptor;
using mjcf_parser::model::SiteType;
using vsd::multibody::site::SiteShape;

SiteShape site_shape(std::optional<SiteType> type) {
  // An unset type is read as sphere, and the sphere case leaves the switch to reach the same
  // return.
  switch (type.value_or(SiteType::sphere)) {
    case SiteType::capsule: return SiteShape::Capsule;
    case SiteType::cylinder: return SiteShape::Cylinder;
    case SiteType::box: return SiteShape::Box;
    case SiteType::sphere: break;
  }
  return SiteShape::Sphere;
}

Eigen::Vector3f vector3(const std::optional<std::array<float, 3>>& value, const Eigen::Vector3f& fallback) {
  return value ? Eigen::Vector3f((*value)[0], (*value)[1], (*value)[2]) : fallback;
}

}  // namespace

common::Result<vsd::multibody::site::Site> compile(mjcf_parser::model::Site site,
                                                   const context::CompileOptions& options) {
  auto orientation = common::OrientationCompiler::of(site).compile(options, site.info);
  if (!orientation) return std::unexpected(orientation.error());
  // Unset colours become opaque mid-grey. The check runs before any string is moved out of the
  // site, so a bad colour returns early with nothing half built.
  auto rgba = common::checked_color(site.rgba.value_or(std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}), site.info);
  if (!rgba) return std::unexpected(rgba.error());

  vsd::multibody::site::Site out;
  out.name = std::move(site.name);
  out.position = vector3(site.pos, Eigen::Vector3f::Zero());
  out.orientation = *orientation;
  out.shape = site_shape(site.geom_type);
  out.group = site.group.value_or(0);
  out.material = std::move(site.material);
  out.rgba = *rgba;
  out.size = common::written_over(site.size, std::array<float, 3>{0.005f, 0.005f, 0.005f});
  // The end points are handed on next to pos and orientation; unlike for geoms, no pose or length
  // is derived from them here.
  out.from_to = site.from_to;
  return out;
}

common::Result<vsd::gaussian_splat::GaussianSplat> compile(mjcf_parser::model::GaussianSplat splat,
                                                           const context::CompileOptions& options) {
  auto orientation = common::OrientationCompiler::of(splat).compile(options, splat.info);
  if (!orientation) return std::unexpected(orientation.error());

  vsd::gaussian_splat::GaussianSplat out;
  out.name = std::move(splat.name);
  out.asset = std::move(splat.asset);
  out.position = vector3(splat.pos, Eigen::Vector3f::Zero());
  out.orientation = *orientation;
  // The fallback is one per axis, not zero, so a splat with no scale keeps the size of its asset.
  out.scale = vector3(splat.scale, Eigen::Vector3f::Ones());
  out.opacity = splat.opacity.value_or(1.0f);
  out.splat_scale = splat.splat_scale.value_or(1.0f);
  out.group = splat.group.value_or(0);
  return out;
}

}  // namespace mjcf2vsd::compile::body
