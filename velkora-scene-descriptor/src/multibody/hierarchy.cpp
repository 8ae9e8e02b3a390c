/*
 * Walks, searches, places, validates and merges the bodies of a scene and the objects fixed
 * directly to its world. HierarchyLinkIter chains the link walks of the separate bodies into one,
 * and name lookup and part of validation are built on it. Link pointers it returns refer into the
 * hierarchy and stay good only while the lists holding those links are left alone.
 */
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"

#include <fmt/format.h>

namespace velkora_scene_descriptor::multibody::hierarchy {

using link::Link;

// Keeps the address of the vector, not a copy, so the vector must outlive the iterator and must
// not change during the walk.
HierarchyLinkIter::HierarchyLinkIter(const std::vector<body::Body>& bodies) : bodies_(&bodies) {}

const Link* HierarchyLinkIter::next() {
  while (true) {
    // Finishes the current body's links before opening the next body. Once the bodies run out it
    // returns null, and does so again on further calls.
    if (links_) {
      if (const Link* link = links_->next()) return link;
      links_.reset();
    }
    if (next_body_ == bodies_->size()) return nullptr;
    links_.emplace((*bodies_)[next_body_++].link.iter_links());
  }
}

HierarchyLinkIter Hierarchy::iter_links() const { return HierarchyLinkIter(bodies); }

// With duplicate names the first match in walk order wins. An unnamed link never matches, even for
// an empty name.
const Link* Hierarchy::find_link(std::string_view name) const {
  auto links = iter_links();
  while (const Link* link = links.next()) {
    if (link->name && *link->name == name) return link;
  }
  return nullptr;
}

Link* Hierarchy::find_link_mut(std::string_view name) {
  // The same walk; the result is this hierarchy's own link.
  return const_cast<Link*>(std::as_const(*this).find_link(name));
}

std::optional<Hierarchy> Hierarchy::get_sub(std::string_view name) const {
  for (const auto& body : bodies) {
    if (body.link.name && *body.link.name == name) {
      Hierarchy sub;
      // A match on the base link copies the whole body, with its free and mocap settings. Objects
      // held by the hierarchy itself, such as world geometries and lights, are not carried over in
      // either case.
      sub.bodies.push_back(body);
      return sub;
    }
    auto links = body.link.iter_links();
    links.next();  // the base link, tested above
    while (const Link* link = links.next()) {
      if (link->name && *link->name == name) {
        Hierarchy sub;
        // A link further down becomes the base of a new body that is neither free nor mocap. Its
        // local pose is copied unchanged, although it no longer has the parent it was relative to.
        sub.bodies.push_back(body::Body{.link = *link, .mocap = false, .free = std::nullopt});
        return sub;
      }
    }
  }
  return std::nullopt;
}

namespace {

/// (R, t)·(q, p) = (R·q, t + R·p).
void place(const Placement& placement, Eigen::Quaternionf& rotation, Eigen::Vector3f& position) {
  // Turning 90 degrees about z and shifting by (1, 0, 0) takes position (1, 0, 0) to (0, 1, 0) and
  // then to (1, 1, 0).
  rotation = placement.rotation * rotation;
  position = placement.translation + placement.rotation * position;
}

}  // namespace

void Hierarchy::apply_transform(const Placement& placement) {
  // Only base links are moved. Links and objects below them have poses relative to their parent
  // and follow along; moving them too would apply the placement twice.
  for (auto& body : bodies) place(placement, body.link.local_rotation, body.link.local_translation);
  for (auto& geom : geoms) place(placement, geom.orientation, geom.position);
  for (auto& camera : cameras) place(placement, camera.orientation, camera.position);
  for (auto& site : sites) place(placement, site.orientation, site.position);
  for (auto& splat : gaussian_splats) place(placement, splat.orientation, splat.position);
  for (auto& light : lights) {
    light.position = placement.translation + placement.rotation * light.position;
    // A direction is turned but not shifted, since a translation has no meaning for it.
    light.direction = placement.rotation * light.direction;
  }
}

std::expected<void, std::string> Hierarchy::validate() const {
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const auto& body = bodies[i];
    if (auto checked = body.validate(); !checked) {
      return std::unexpected(fmt::format("Body at index {} validation failed: {}", i, checked.error()));
    }
    auto links = body.link.iter_links();
    std::size_t link_index = 0;
    // link_index counts in walk order from 0 for the base link and restarts for each body, so the
    // message needs the body index as well.
    for (const Link* link = links.next(); link; link = links.next(), ++link_index) {
      for (std::size_t j = 0; j < link->geoms.size(); ++j) {
        const auto& geom = link->geoms[j];
        if (auto checked = geom.validate_inertial(); !checked) {
          return std::unexpected(fmt::format(
              "Geometry '{}' at index {} on Link '{}' at body index {}, link index {} inertial validation failed: {}",
              geom.name.value_or("<unnamed>"), j, link::owner_label(*link), i, link_index, checked.error()));
        }
      }
    }
  }
  for (std::size_t j = 0; j < geoms.size(); ++j) {
    if (auto checked = geoms[j].validate_inertial(); !checked) {
      return std::unexpected(fmt::format("World Geometry '{}' at index {} inertial validation failed: {}",
                                         geoms[j].name.value_or("<unnamed>"), j, checked.error()));
    }
  }
  // Splats come after the inertial checks, first those of the world and then those on links. Their
  // messages are passed on without a position.
  for (const auto& splat : gaussian_splats) {
    if (auto checked = splat.validate(); !checked) return checked;
  }
  auto links = iter_links();
  while (const Link* link = links.next()) {
    for (const auto& splat : link->gaussian_splats) {
      if (auto checked = splat.validate(); !checked) return checked;
    }
  }
  return {};
}

// Merges each list with its counterpart under the same mode. Taking other by value lets its
// entries be moved.
tarven_utils::merge::MergeResult merge(Hierarchy& self, Hierarchy other, tarven_utils::merge::MergeMode mode) {
  using tarven_utils::merge::merge;
  (void)merge(self.bodies, std::move(other.bodies), mode);
  (void)merge(self.geoms, std::move(other.geoms), mode);
  (void)merge(self.lights, std::move(other.lights), mode);
  (void)merge(self.cameras, std::move(other.cameras), mode);
  (void)merge(self.sites, std::move(other.sites), mode);
  (void)merge(self.gaussian_splats, std::move(other.gaussian_splats), mode);
  return {};
}

}  // namespace velkora_scene_descriptor::multibody::hierarchy
