#pragma once

// Calls that read what a pipeline stage stores (the degree-of-freedom axes of the
// forward kinematics, the joint-space inertia of a step) check first that every
// selected world holds it, so that fresh data gives the caller a RuntimeError that
// says what to run rather than a missing-type fault from inside the loop.

#include <algorithm>
#include <span>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "data/scene_data.hpp"
#include "tarvensim_core/data/instance_state.hpp"

namespace tarvensim_python::elements {

/// Raises RuntimeError `message` unless every selected world of `data` holds a T.
template <class T>
void require_in_every_world(const data::PySceneData& data, const std::string& message) {
  const pybind11::array_t<float> held =
      data.build_array({}, [](std::span<float> out, const tarvensim_core::data::InstanceState& world) {
        out[0] = world.try_get<T>() != nullptr ? 1.0f : 0.0f;
      });
  const std::span<const float> flags(held.data(), static_cast<std::size_t>(held.size()));
  if (std::ranges::all_of(flags, [](float flag) { return flag == 1.0f; })) return;
  PyErr_SetString(PyExc_RuntimeError, message.c_str());
  throw pybind11::error_already_set();
}

/// The message of a call that needs the forward kinematics of every world.
inline std::string needs_kinematics(const std::string& call) {
  return call + ": the data holds no link poses and joint axes yet; call forward_kinematic(model, data) or step first";
}

/// The message of a call that needs the joint-space inertia and bias force a step stores.
inline std::string needs_dynamics(const std::string& call) {
  return call + ": the data holds no joint-space inertia yet (a step stores it); call step(model, data) first";
}

}  // namespace tarvensim_python::elements
