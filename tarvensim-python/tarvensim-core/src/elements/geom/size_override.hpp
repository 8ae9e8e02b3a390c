#pragma once

// Per-world sizes of the primitive geometries: the effective size of a geometry in
// a world and the `get_size_override` / `set_size_override` methods of the
// primitive classes, which exchange the first n size components.

#include <array>
#include <cstddef>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "binding_kit/typed_argument.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_hl/model/collider/geometry_view.hpp"

namespace tarvensim_python::elements::geom {

struct PyGeom;

/// The world's own size of the geometry when the world holds per-world sizes, else
/// the model's size.
std::array<float, 3> effective_size(const tarvensim_hl::model::collider::GeometryView& view,
                                    const tarvensim_core::data::InstanceState& world);

/// float32 (*data.shape, n): the first n components of the effective size per world.
pybind11::array_t<float> get_size_override_impl(const PyGeom& geom, binding_kit::SceneDataArg data, std::size_t n);

/// Writes `size` ((n,) for every world, or one row per world) as the geometry's
/// size; a world whose row has a non-positive or non-finite component keeps its
/// size. Sets the data's change flag when at least one world took the value.
void set_size_override_impl(const PyGeom& geom, binding_kit::SceneDataArg data, pybind11::handle size, std::size_t n);

}  // namespace tarvensim_python::elements::geom
