#include "velkora_scene_descriptor/multibody/link.hpp"

namespace velkora_scene_descriptor::multibody::link {

LinkIter Link::iter_links() const { return LinkIter(*this); }

std::size_t Link::num_dof_pos() const {
  std::size_t count = 0;
  for (const auto& joint : joints) count += joint::num_dof_pos(joint.type_);
  for (const auto& child : children) count += child.num_dof_pos();
  return count;
}

std::size_t Link::num_dof_vel() const {
  std::size_t count = 0;
  for (const auto& joint : joints) count += joint::num_dof_vel(joint.type_);
  for (const auto& child : children) count += child.num_dof_vel();
  return count;
}

std::string_view owner_label(const Link& link) {
  return link.name ? std::string_view(*link.name) : std::string_view("<unnamed>");
}

}  // namespace velkora_scene_descriptor::multibody::link
