#pragma once

// Copies, on the finished world, of the elements that name replicated elements: each
// element naming a copied link, joint, geom, site or tendon is replaced by one copy per
// copy it refers to, its names suffixed like the copies.

#include "velkora_scene_descriptor/world.hpp"

namespace mjcf2vsd::compile::replicate {

struct ReplicateRecorder;

/// Fixed tendons: one copy per suffix u of the first node whose joint was copied; in each
/// copy the name and every node whose joint has a copy u get u. Records copied names.
void replicate_tendon(velkora_scene_descriptor::World& world, ReplicateRecorder& recorder);

/// Actuators, by the joint, tendon or link they drive. Records copied names.
void replicate_actuator(velkora_scene_descriptor::World& world, ReplicateRecorder& recorder);

/// Connects, joint constraints and welds, by both names they join (paired when both have
/// the same suffixes, crossed otherwise).
void replicate_equality(velkora_scene_descriptor::World& world, const ReplicateRecorder& recorder);

/// Subtree, frame, joint, touch, contact and lidar sensors.
void replicate_sensor(velkora_scene_descriptor::World& world, const ReplicateRecorder& recorder);

/// Link pairs whose contacts are ignored.
void replicate_collision_ignore(velkora_scene_descriptor::World& world, const ReplicateRecorder& recorder);

}  // namespace mjcf2vsd::compile::replicate
