#include "velkora_scene_descriptor/multibody/link.hpp"

#include <new>
#include <utility>
#include <vector>

namespace velkora_scene_descriptor::multibody::link {

namespace {

/// Copies everything a link holds but its children.
void assign_own_parts(const Link& from, Link& to) {
  to.name = from.name;
  to.local_rotation = from.local_rotation;
  to.local_translation = from.local_translation;
  to.inertial = from.inertial;
  to.gravcomp = from.gravcomp;
  to.disable_self_collision = from.disable_self_collision;
  to.joints = from.joints;
  to.geoms = from.geoms;
  to.lights = from.lights;
  to.cameras = from.cameras;
  to.sites = from.sites;
  to.gaussian_splats = from.gaussian_splats;
}

}  // namespace

Link::Link(const Link& other) {
  // Pairs of a source link and its copy whose children are still to be copied. A copy's
  // children are sized before their addresses are taken and never resized afterwards.
  std::vector<std::pair<const Link*, Link*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [source, copy] = pending.back();
    pending.pop_back();
    assign_own_parts(*source, *copy);
    copy->children.resize(source->children.size());
    for (std::size_t i = 0; i < source->children.size(); ++i) pending.emplace_back(&source->children[i], &copy->children[i]);
  }
}

Link& Link::operator=(const Link& other) {
  if (this != &other) *this = Link(other);
  return *this;
}

Link::~Link() {
  // Descendants leave the tree before they are destroyed, so that each one is childless
  // when its destructor runs and no destructor call nests in another.
  std::vector<Link> detached = std::move(children);
  try {
    while (!detached.empty()) {
      Link last = std::move(detached.back());
      detached.pop_back();
      for (Link& child : last.children) detached.push_back(std::move(child));
      last.children.clear();
    }
  } catch (const std::bad_alloc&) {
    // No memory left for the walk: what remains is released by the nested destructors.
  }
}

LinkIter Link::iter_links() const { return LinkIter(*this); }

std::size_t Link::num_dof_pos() const {
  std::size_t count = 0;
  LinkIter links = iter_links();
  while (const Link* link = links.next())
    for (const auto& joint : link->joints) count += joint::num_dof_pos(joint.type_);
  return count;
}

std::size_t Link::num_dof_vel() const {
  std::size_t count = 0;
  LinkIter links = iter_links();
  while (const Link* link = links.next())
    for (const auto& joint : link->joints) count += joint::num_dof_vel(joint.type_);
  return count;
}

std::string_view owner_label(const Link& link) {
  return link.name ? std::string_view(*link.name) : std::string_view("<unnamed>");
}

}  // namespace velkora_scene_descriptor::multibody::link
