#pragma once

// The kinematic tree of a world: its multibodies and the items fixed to the world.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_utils/merge.hpp"
#include "velkora_scene_descriptor/gaussian_splat.hpp"
#include "velkora_scene_descriptor/multibody/body.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/multibody/link.hpp"
#include "velkora_scene_descriptor/multibody/site.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/camera.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"

namespace velkora_scene_descriptor::multibody::hierarchy {

/// A rigid placement x ↦ t + R·x (R a unit quaternion, x, y, z, w).
struct Placement {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
};

class HierarchyLinkIter;

struct Hierarchy {
  std::vector<body::Body> bodies;
  std::vector<geom::Geometry> geoms;
  std::vector<visuals::Light> lights;
  std::vector<visuals::Camera> cameras;
  std::vector<site::Site> sites;
  std::vector<gaussian_splat::GaussianSplat> gaussian_splats;

  /// Every link of every body: bodies in order, each body's tree in pre-order.
  HierarchyLinkIter iter_links() const;

  /// The first link, in that order, whose name is present and equal to `name`.
  const link::Link* find_link(std::string_view name) const;
  link::Link* find_link_mut(std::string_view name);

  /// A one-body hierarchy holding a copy of the subtree under the named link: a base link
  /// keeps its body's free joint and mocap flag, a deeper link gets neither. None when no
  /// link has the name.
  std::optional<Hierarchy> get_sub(std::string_view name) const;

  /// Moves every top-level element by `placement`: rotation q ↦ R·q, position
  /// p ↦ t + R·p (a light's direction d ↦ R·d). Links below the base links and everything
  /// they hold are relative to their parents and stay.
  void apply_transform(const Placement& placement);

  /// Per body: `Body::validate`, then the inertial check of every geometry of its links
  /// (walk order); then the world-level geometries; then every Gaussian splat.
  std::expected<void, std::string> validate() const;

  /// Every body's link tree and named free joint, then the world-level items.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<Hierarchy>) {
  using namespace serde;
  using H = Hierarchy;
  return record_with_default<H>("Hierarchy", field("bodies", &H::bodies), field("geoms", &H::geoms),
                                field("lights", &H::lights), field("cameras", &H::cameras),
                                field("sites", &H::sites), field("gaussian_splats", &H::gaussian_splats));
}

/// Appends `other`'s bodies, geometries, lights, cameras, sites and Gaussian splats after
/// `self`'s, under every strategy; never fails.
tarven_utils::merge::MergeResult merge(Hierarchy& self, Hierarchy other, tarven_utils::merge::MergeMode mode);

/// The walk of `Hierarchy::iter_links`.
class HierarchyLinkIter {
public:
  explicit HierarchyLinkIter(const std::vector<body::Body>& bodies);

  /// The next link, or null when every body is walked.
  const link::Link* next();

private:
  const std::vector<body::Body>* bodies_;
  std::size_t next_body_ = 0;
  std::optional<link::LinkIter> links_;
};

}  // namespace velkora_scene_descriptor::multibody::hierarchy
