#pragma once

// A node of the kinematic tree and the walks over a link tree.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/gaussian_splat.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/multibody/joint.hpp"
#include "velkora_scene_descriptor/multibody/site.hpp"
#include "velkora_scene_descriptor/physics/inertia.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/camera.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"

namespace velkora_scene_descriptor::multibody::link {

class LinkIter;

struct Link {
  Link() = default;
  /// Copying and destruction walk the tree with an explicit stack, so that a chain of any
  /// depth needs no more of the thread's stack than a single link.
  Link(const Link& other);
  Link(Link&& other) noexcept = default;
  Link& operator=(const Link& other);
  Link& operator=(Link&& other) noexcept = default;
  ~Link();

  std::optional<std::string> name;
  /// Rotation in the parent's frame (the world's for a base link), x, y, z, w; not
  /// normalised.
  Eigen::Quaternionf local_rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f local_translation = Eigen::Vector3f::Zero();
  /// In the link's frame; parts left out come from the compound of its geometries.
  physics::Inertia inertial;
  /// 1 creates a force that counters the gravity acting on the body.
  float gravcomp = 0.0f;
  /// Disables self collision for this link and its descendants; false inherits.
  bool disable_self_collision = false;
  std::vector<Link> children;
  /// Joints to the parent; none fixes the link to its parent.
  std::vector<joint::Joint> joints;
  std::vector<geom::Geometry> geoms;
  std::vector<visuals::Light> lights;
  std::vector<visuals::Camera> cameras;
  std::vector<site::Site> sites;
  std::vector<gaussian_splat::GaussianSplat> gaussian_splats;

  /// This link and all its descendants, depth first in pre-order.
  LinkIter iter_links() const;

  /// Position coordinates of the joints in this subtree: 4 per `Ball`, 1 per other joint.
  std::size_t num_dof_pos() const;
  /// Velocity coordinates of the joints in this subtree: 3 per `Ball`, 1 per other joint.
  std::size_t num_dof_vel() const;

  /// In every link of the subtree: the name when present, every named joint, then every
  /// geometry, light, camera, site and Gaussian splat held by the link.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<Link>) {
  using namespace serde;
  using L = Link;
  return record_with_default<L>(
      "Link", field("name", &L::name), field("local_rotation", &L::local_rotation),
      field("local_translation", &L::local_translation), field("inertial", &L::inertial),
      field("gravcomp", &L::gravcomp), field("disable_self_collision", &L::disable_self_collision),
      field("children", &L::children), field("joints", &L::joints), field("geoms", &L::geoms),
      field("lights", &L::lights), field("cameras", &L::cameras), field("sites", &L::sites),
      field("gaussian_splats", &L::gaussian_splats));
}

/// The owner label of a link in messages: its name, or "<unnamed>".
std::string_view owner_label(const Link& link);

/// Depth-first pre-order walk with an explicit stack: pop a link, push its children in
/// reverse order (so the first child is on top), yield the popped link.
template <class L>
class BasicLinkIter {
public:
  explicit BasicLinkIter(L& start) { stack_.push_back(&start); }

  /// The next link, or null when the walk is complete.
  L* next() {
    if (stack_.empty()) return nullptr;
    L* link = stack_.back();
    stack_.pop_back();
    for (auto child = link->children.rbegin(); child != link->children.rend(); ++child) stack_.push_back(&*child);
    return link;
  }

private:
  std::vector<L*> stack_;
};

/// Read-only walk.
class LinkIter : public BasicLinkIter<const Link> {
public:
  using BasicLinkIter::BasicLinkIter;
};

/// The same walk through references open for modification. The children of a yielded link
/// are already on the stack: change what you receive, never add, remove or reorder the
/// children of a link already yielded.
class LinkIterMut : public BasicLinkIter<Link> {
public:
  using BasicLinkIter::BasicLinkIter;
};

/// The geometry list of every link of a `LinkIterMut` walk, an empty one included.
class CollidersIterMut {
public:
  explicit CollidersIterMut(LinkIterMut links) : links_(std::move(links)) {}

  /// The next link's `geoms`, or null when the walk is complete.
  std::vector<geom::Geometry>* next() {
    Link* link = links_.next();
    return link ? &link->geoms : nullptr;
  }

private:
  LinkIterMut links_;
};

}  // namespace velkora_scene_descriptor::multibody::link
