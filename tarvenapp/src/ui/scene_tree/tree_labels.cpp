/*
 * Builds the text of the tree rows: icon and name for high-level links, kind and index for
 * low-level joints and colliders. Indices are part of the low-level labels because those rows show
 * no names.
 */
#include "tarvenapp/ui/scene_tree/tree_labels.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <variant>

namespace tarvenapp::ui::scene_tree {

namespace {

// "arm/left/hand" gives "hand", and a name without a slash comes back whole. The result is a view
// into the argument, so it must not outlive it.
std::string_view last_segment(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string high_link_label(const tarvensim_hl::model::apparent::ApparentLink& link, std::uint64_t index,
                            bool unique_name) {
  const char* icon = link.children.empty() ? "🔹" : "🔷";
  // A nameless link with index 3 reads Link_3 when unique names are on and Link-3 when they are
  // off.
  if (!link.name) return fmt::format("{} Link{}{}", icon, unique_name ? '_' : '-', index);
  return fmt::format("{} {}", icon, unique_name ? std::string_view(*link.name) : last_segment(*link.name));
}

std::string low_link_label(std::uint64_t index) { return fmt::format("Link-{}", index); }

std::string low_joint_label(tarvensim_core::model::joint::LowJointKind kind, std::uint64_t index) {
  // Indexed by the enum's numeric value, so the names must stay in the order of LowJointKind.
  static constexpr std::array<const char*, 4> names{"Hinge", "Slide", "R3", "T3"};
  return fmt::format("{}-{}", names[static_cast<std::size_t>(kind)], index);
}

std::string collider_label(const tarvensim_core::model::collider::Shape& shape, std::uint64_t index) {
  // In the order of the shape's alternatives.
  static constexpr std::array<const char*, 9> names{"Sphere", "Cylinder", "Capsule",    "Cuboid", "Ellipsoid",
                                                    "Plane",  "HField",   "ConvexHull", "SDF"};
  // Compares the number only: an added alternative without a name fails to compile, but a changed
  // order does not.
  static_assert(std::variant_size_v<tarvensim_core::model::collider::Shape::Variant> == names.size());
  return fmt::format("{}-{}", names[shape.tag()], index);
}

}  // namespace tarvenapp::ui::scene_tree
