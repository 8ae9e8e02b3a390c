#pragma once

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "model/scene_model.hpp"

namespace tarvensim_python::model {

/// Adds the model-wide tables a program lays out its arrays with: `joint_limits`,
/// `actuator_ctrl_limits` and the four joint DoF lists.
void add_model_tables(binding_kit::class_<PySceneModel>& cls);

/// Adds `get_gravity_override` and `set_gravity_override`.
void add_gravity_override(binding_kit::class_<PySceneModel>& cls);

}  // namespace tarvensim_python::model
