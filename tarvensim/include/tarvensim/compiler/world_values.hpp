#pragma once

// The values of a scene descriptor that no road may bring to the compile: the checks
// the MJCF reader and the solver-option setters make, run on the World itself so that
// worlds from URDF, USD, descriptor files and drafts are held to them too.

#include <expected>
#include <string>

#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim::compiler {

/// The first of, in this order: a link, geometry, site or camera pose that is not finite, or whose
/// rotation is zero ("link local_translation should be finite: [NaN, 0.0, 0.0] in link
/// \"a\"", "geom orientation should be finite and non-zero: [0.0, 0.0, 0.0, 0.0] in geom
/// \"g\" of link \"a\""; an unnamed one is "#{index}"), a primitive
/// geometry size its shape cannot have ("geom size should be finite and positive: [0.0,
/// 0.5, 0.0] in geom \"g\" of link \"a\" (a Cylinder needs size[0] > 0 and size[1] > 0)"),
/// a joint axis that is not finite ("joint axis should be
/// finite: [NaN, 0.0, 1.0] in joint \"j\"") or too short ("axis too small in joint:
/// \"j\""), a negative armature or margin, a friction loss or spring-damper value that
/// is not finite ("joint friction_loss should be finite: [NaN] in joint \"j\""); per link
/// a gravcomp that is not finite, then its cameras (a placement that is not finite, a
/// fovy outside (0, 180) degrees, a negative or non-finite znear or zfar), sites (a size
/// that is negative or not finite) and geometries (a negative margin; a gap, friction,
/// density, force mix, mass or diagonal inertia that is not finite), then those of the
/// world; a position servo's kp that is
/// negative or not finite; a keyframe whose time or values are not finite or whose
/// controls are not one per actuator ("Keyframe \"k\" has 3 ctrl values but the scene
/// has 4 actuators"); gravity that is not finite, a solver tolerance that is not
/// positive ("Solver tolerance must be positive.") or infinite, zero iterations ("Max
/// iterations must be greater than zero."); then the values of the actuators, equality
/// constraints, tendons and remaining options that are not finite, where an infinite
/// range bound stays an open side ("actuator gear should be finite: [inf, 0.0, 0.0, 0.0,
/// 0.0, 0.0] in actuator \"m\""). An element without a name is named by its
/// link ("unnamed camera of link \"arm\"").
std::expected<void, std::string> check_world_values(const velkora_scene_descriptor::World& world);

/// A keyframe list that is given (not empty) has one value per coordinate of the
/// compiled scene ("Keyframe \"k\" has 1 dof_pos values but the model has 3"), and
/// its positions hold unit quaternions ("Keyframe \"k\": The dof pos at index 0 is
/// invalid: [...], it should be a normalized quaternion. (joint 'ball')", as
/// `SceneData.reset` says). `model` holds the compiled scene and its apparent model.
std::expected<void, std::string> check_keyframes(const velkora_scene_descriptor::World& world,
                                                 const tarvensim_core::model::Model& model);

}  // namespace tarvensim::compiler
