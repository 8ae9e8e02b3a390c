#pragma once

// The members of `LowSceneModel`, in groups. Every read builds a new result from
// the compiled model of the SceneModel the LowSceneModel belongs to.

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "low/low_scene_model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_python::low {

using LowSceneModelClass = binding_kit::class_<PyLowSceneModel>;

/// The compiled model behind `low`.
const tarvensim_core::model::Model& compiled_model(const PyLowSceneModel& low);
/// The low-level scene of that compiled model.
const tarvensim_core::model::scene::LowPhyScene& scene_of(const PyLowSceneModel& low);

/// Link tree: virtual flags, parents, joints, joint placements, inertias, subtree masses, mocap bodies.
void add_link_properties(LowSceneModelClass& cls);
/// Joints and degrees of freedom: types, axes, indices, dampings, armatures, springs, limits, friction losses.
void add_joint_properties(LowSceneModelClass& cls);
/// Tendons (nodes, springs, dampers, limits, friction losses) and equality constraints.
void add_tendon_properties(LowSceneModelClass& cls);
void add_equality_properties(LowSceneModelClass& cls);
/// `actuators`: one record per low-level actuator.
void add_actuator_properties(LowSceneModelClass& cls);
/// The five low-level sensor lists (site, subtree, joint, contact, touch).
void add_sensor_properties(LowSceneModelClass& cls);
/// The model-wide `constraints_report` switch.
void add_constraints_report_property(LowSceneModelClass& cls);

}  // namespace tarvensim_python::low
