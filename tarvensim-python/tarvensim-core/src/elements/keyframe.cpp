// The Python class `Keyframe`: a stored state of the model (leading DoF positions,
// velocities and controls, and an optional time) and its application to worlds.

#include "elements/keyframe.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "tarvensim/sim_api.hpp"
#include "tarvensim_hl/model/keyframe/key_frames.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using velkora_scene_descriptor::keyframe::Keyframe;

// Looks the record up in the model's store on every call, so a handle costs only a model reference
// and an index and has no state of its own to keep in step. The result is a reference into that
// store: the getters below copy out of it and never hand the reference itself to Python.
const Keyframe& record_of(const PyKeyframe& keyframe) {
  return scene_model_of(keyframe.model)
      .model()
      .store()
      .get<tarvensim_hl::model::keyframe::KeyFrames>()
      .keyframes.at(keyframe.index);
}

// Allocates a NumPy array that owns its buffer and fills it, so Python never holds a pointer into
// the store. An empty list gives an array of shape (0,), not None.
py::array_t<float> array_copy(const std::vector<float>& values) {
  py::array_t<float> array(values.size());
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

/// Writes the keyframe into every world of `data`. The worlds of one SceneData
/// share their vector sizes, so a list too long for one is too long for all: each
/// world refuses it before writing, and the refusal is raised as ValueError.
void apply(const PyKeyframe& keyframe, binding_kit::SceneDataArg data) {
  const auto& scene_model = scene_model_of(keyframe.model);
  const auto& scene_data = data_argument(data, scene_model);
  // Every callback reads this one local record, so the loop does not go back to the model's store
  // for each world.
  const Keyframe copy = record_of(keyframe);
  // Guards `refusal`, the one variable that the callbacks of different worlds share; with the
  // lock, testing and setting it stay one step even when worlds are handled on several threads.
  std::mutex refusal_lock;
  std::optional<std::string> refusal;
  scene_data.for_each_world_mut([&](tarvensim_core::data::InstanceState& world) {
    if (auto applied = tarvensim::SimApi::set_keyframe(scene_model.model(), world, copy); !applied) {
      const std::scoped_lock lock(refusal_lock);
      // Keeps the first message and drops the rest: if four worlds refuse, the caller still gets a
      // single ValueError.
      if (!refusal) refusal = applied.error();
    }
  });
  // Raised only after the loop has returned, so the Python error starts in the calling function
  // and no exception has to leave a callback.
  if (refusal) throw_value_error(*refusal);
}

}  // namespace

void add_keyframe(py::module_& module) {
  binding_kit::class_<PyKeyframe> cls(module, "Keyframe",
                                      "The Keyframe object represents a keyframe in the scene.\n\n"
                                      "It gives access to the keyframe's name, simulation time, joint positions,\n"
                                      "velocities and control values, and applies them to worlds.",
                                      binding_kit::gc_members<&PyKeyframe::model>());
  // Handles are made from C++ with both fields filled in. One made by a bare Python call would
  // hold a null model, and `record_of` would have nothing to cast.
  refuse_construction(cls, "Keyframe");
  cls.def_readonly("model", &PyKeyframe::model, "SceneModel: The scene model this keyframe belongs to.");
  cls.def_readonly("index", &PyKeyframe::index, "int: The index of the keyframe in the keyframe list.");
  cls.def_property_readonly(
      "name", [](const PyKeyframe& keyframe) { return record_of(keyframe).name; },
      "Optional[str]: The keyframe's name, or None.");
  cls.def_property_readonly(
      "time",
      [](const PyKeyframe& keyframe) -> std::optional<double> {
        // The test is on the optional and not on its value, so a stored time of 0.0 reaches Python
        // as 0.0 and only an unset time becomes None.
        const auto time = record_of(keyframe).time;
        if (!time) return std::nullopt;
        return static_cast<double>(*time);
      },
      "Optional[float]: The simulation time of the keyframe, or None.");
  cls.def_property_readonly(
      "dof_pos", [](const PyKeyframe& keyframe) { return array_copy(record_of(keyframe).dof_pos); },
      "NDArray[float]: A new copy of the stored DoF positions on every read, shape (num_dof_pos,)\n"
      "when complete; writing into it leaves the keyframe as it is.");
  cls.def_property_readonly(
      "dof_vel", [](const PyKeyframe& keyframe) { return array_copy(record_of(keyframe).dof_vel); },
      "NDArray[float]: A new copy of the stored DoF velocities on every read, shape (num_dof_vel,)\n"
      "when complete; writing into it leaves the keyframe as it is.");
  cls.def_property_readonly(
      "ctrl", [](const PyKeyframe& keyframe) { return array_copy(record_of(keyframe).ctrl); },
      "NDArray[float]: A new copy of the stored controls on every read, shape (num_actuators,)\n"
      "when complete; writing into it leaves the keyframe as it is.");
  // `apply` is a free function whose first parameter is the handle, which pybind11 binds as self;
  // only `data` therefore needs an argument name.
  cls.def("apply", &apply, py::arg("data"),
          "apply($self, data)\nWrites the keyframe into every world of data: the leading DoF positions,\n"
          "velocities and controls it stores and, when it has a time, the frame counter. A list longer\n"
          "than the world's raises ValueError and no world changes. Link poses are not recomputed: call\n"
          "model.forward_kinematic(data) afterwards when they are needed (for drawing, say).");
}

}  // namespace tarvensim_python::elements
