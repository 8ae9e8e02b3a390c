#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/world.hpp"

namespace velkora_scene_descriptor::tools::sub_world {

/// The self-contained world under the link named `link_name` of `world`: that link's
/// subtree as the only body, and everything that refers only to the subtree (assets,
/// actuators, equality constraints, collision ignores, sensors, tendons, keyframe slices).
/// Its name and source path are `world`'s; its options are the defaults.
///
/// Keyframe slices: the coordinates before the link are the free joints (7 position, 6
/// velocity) of the bodies walked before it and of its own body when it is not the base
/// link, and the joints (Ball 4 and 3, others 1 and 1) of every link walked before it;
/// the slice is the subtree's own coordinates, preceded by the body's free coordinates
/// when the link is the base of a free body. A keyframe left with three empty lists is
/// dropped.
///
/// Fails with "Link '{}' not found in the world {}", or when a keyframe is too short to
/// be cut: "Keyframe {} cannot be cut for link '{}': {} holds {} values, the slice needs
/// {} from offset {}" and "Keyframe {} cannot be cut for link '{}': ctrl holds {} values,
/// the kept actuator at index {} needs {}" (the keyframe as its quoted name, or "at index
/// {}" when unnamed).
std::expected<World, std::string> gen_sub_world(const World& world, std::string_view link_name);

}  // namespace velkora_scene_descriptor::tools::sub_world
