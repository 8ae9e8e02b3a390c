/*
 * Prints collision masks as bits and checks that a geometry's inertial values fit together.
 */
#include "velkora_scene_descriptor/multibody/geom.hpp"

#include <bitset>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velkora_scene_descriptor::multibody::geom {

std::string CollisionMask::display() const {
  // Bits are written highest first, so a group of 5 ends in "101" after 29 zeros.
  return "group: " + std::bitset<32>(collide_group).to_string() + ", \n collide_with: " +
         std::bitset<32>(collide_with).to_string();
}

std::expected<void, std::string> Geometry::validate_inertial() const {
  // −0 compares equal to 0; NaN compares equal to nothing.
  if (!inertial.mass || *inertial.mass != 0.0f) return {};
  // Collects each conflicting component so that one message names them together: zero mass with
  // pos and diag_inertia ends in "pos, diag_inertia".
  std::vector<std::string_view> authored;
  if (inertial.pos) authored.push_back("pos");
  if (inertial.orientation) authored.push_back("orientation");
  if (inertial.diag_inertia) authored.push_back("diag_inertia");
  if (authored.empty()) return {};
  return std::unexpected(
      fmt::format("zero mass cannot be combined with authored inertial component(s): {}", fmt::join(authored, ", ")));
}

}  // namespace velkora_scene_descriptor::multibody::geom
