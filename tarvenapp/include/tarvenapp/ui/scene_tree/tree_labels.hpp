#pragma once

// The texts of the scene tree's link headers and low-level rows. Icons are kept as
// symbols here; the drawers pass the texts through the editor's glyph_text.

#include <cstdint>
#include <string>

#include "tarvensim_core/model/collider/shape.hpp"
#include "tarvensim_core/model/joint/low_joint.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvenapp::ui::scene_tree {

/// "{icon} {name}": 🔷 for a link with child links, 🔹 otherwise. With `unique_name`
/// the full name or "Link_{index}"; without, the name's last '/'-separated segment or
/// "Link-{index}".
std::string high_link_label(const tarvensim_hl::model::apparent::ApparentLink& link, std::uint64_t index,
                            bool unique_name);

/// "Link-{index}".
std::string low_link_label(std::uint64_t index);

/// "{type}-{index}" with the type "Hinge", "Slide", "R3" or "T3".
std::string low_joint_label(tarvensim_core::model::joint::LowJointKind kind, std::uint64_t index);

/// "{shape}-{index}" with the shape "Sphere", "Cylinder", "Capsule", "Cuboid",
/// "Ellipsoid", "Plane", "HField", "ConvexHull" or "SDF".
std::string collider_label(const tarvensim_core::model::collider::Shape& shape, std::uint64_t index);

}  // namespace tarvenapp::ui::scene_tree
