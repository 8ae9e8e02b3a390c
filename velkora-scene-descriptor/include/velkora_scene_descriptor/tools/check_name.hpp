#pragma once

// Uniqueness of names, per link tree. Each check walks a link and its descendants depth
// first in pre-order, records every present name with where it was first seen, and fails
// at the first name seen twice. `World::check_names` runs them over every body.

#include <expected>
#include <map>
#include <string>

#include "velkora_scene_descriptor/multibody/link.hpp"

namespace velkora_scene_descriptor::tools::check_name {

/// Name → the owner label where it was first seen ("world", a link's name, "<unnamed>").
using NameOwners = std::map<std::string, std::string>;

/// "Duplicate joint name found: `{}`, in link '{}' and link '{}'".
std::expected<void, std::string> check_joint_names_recursive(const multibody::link::Link& link, NameOwners& seen);
/// "Duplicate geom name found: `{}`, in '{}' and '{}'".
std::expected<void, std::string> check_geom_names_recursive(const multibody::link::Link& link, NameOwners& seen);
/// "Duplicate site name found: `{}`, in '{}' and '{}'".
std::expected<void, std::string> check_site_names_recursive(const multibody::link::Link& link, NameOwners& seen);
/// "Duplicate link name found: `{}`, previous occurrence in '{}'"; every name is recorded
/// with "root".
std::expected<void, std::string> check_link_names_recursive(const multibody::link::Link& link, NameOwners& seen);
/// "Duplicate camera name found: `{}`, in '{}' and '{}'".
std::expected<void, std::string> check_camera_names_recursive(const multibody::link::Link& link, NameOwners& seen);
/// "Duplicate light name found: `{}`, in '{}' and '{}'".
std::expected<void, std::string> check_light_names_recursive(const multibody::link::Link& link, NameOwners& seen);
/// "Duplicate Gaussian splat name found: `{}`, in '{}' and '{}'".
std::expected<void, std::string> check_gaussian_splat_names_recursive(const multibody::link::Link& link,
                                                                      NameOwners& seen);

}  // namespace velkora_scene_descriptor::tools::check_name
