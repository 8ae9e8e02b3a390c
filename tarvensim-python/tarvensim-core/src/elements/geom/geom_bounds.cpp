/*
 * Computes per-world bounding boxes of a geometry as six floats, min then max. Both Python methods
 * share one template, get_aabb, which checks the data, answers None for an infinite plane and
 * otherwise has the scene data run a box function for the worlds. The world box is derived from
 * the local one, so both follow the size in effect in that world.
 */
#include "elements/geom/geom_bounds.hpp"

#include <limits>

#include <pybind11/numpy.h>

#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/geom/geom.hpp"
#include "elements/geom/size_override.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

namespace {

using phys_geom::aabb3::Aabb3;
using tarvensim_core::data::InstanceState;
using tarvensim_hl::model::collider::GeometryView;

// Precondition: the shape is finite. get_aabb turns infinite planes away first, so an empty result
// here is an internal fault and not a user error.
Aabb3 local_box(const GeometryView& view, const InstanceState& world) {
  std::optional<Aabb3> box = view.local_aabb_with_size(effective_size(view, world));
  if (!box) tarven_utils::fault("a finite geometry has no bounding box");
  return *box;
}

/// The box around the eight corners of the local box moved by the world pose.
Aabb3 world_box(const GeometryView& view, const InstanceState& world) {
  const Aabb3 local = local_box(view, world);
  const auto pose = view.get_pose(world);
  constexpr float kLargest = std::numeric_limits<float>::max();
  // Starts inverted, min at the largest float and max at its negative, so the first corner
  // replaces both bounds.
  Aabb3 box{Eigen::Vector3f::Constant(kLargest), Eigen::Vector3f::Constant(-kLargest)};
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner pick max or min per axis: corner 5 (binary 101) takes max x, min y,
    // max z.
    const Eigen::Vector3f c((corner & 1) ? local.max.x() : local.min.x(), (corner & 2) ? local.max.y() : local.min.y(),
                            (corner & 4) ? local.max.z() : local.min.z());
    const Eigen::Vector3f moved = pose.apply(c);
    box.min = box.min.cwiseMin(moved);
    box.max = box.max.cwiseMax(moved);
  }
  // The result encloses the turned local box, not the shape itself: half extents of 1 turned 45
  // degrees about z reach about 1.414 along x and y.
  return box;
}

// Needs room for six floats, which is the {2, 3} shape get_aabb requests per world.
void write_box(std::span<float> out, const Aabb3& box) {
  std::copy(box.min.data(), box.min.data() + 3, out.begin());
  std::copy(box.max.data(), box.max.data() + 3, out.begin() + 3);
}

template <Aabb3 (*Box)(const GeometryView&, const InstanceState&)>
binding_kit::Float32Array get_aabb(const PyGeom& geom, binding_kit::SceneDataArg data, binding_kit::OutArrayArg out) {
  const auto& scene_data = geom.data_argument(data);
  const GeometryView view = geom.view();
  // Tested after data_argument, so wrong data raises even for an infinite plane, and before any
  // box is computed, since local_box would fault.
  if (view.geom.geometry.shape == velkora_scene_descriptor::multibody::geom::ShapeType::InfinitePlane) {
    return py::none();
  }
  const auto body = [&view](std::span<float> chunk, const InstanceState& world) { write_box(chunk, Box(view, world)); };
  if (out.is_none()) return scene_data.build_array({2, 3}, body);
  return scene_data.fill_array(out, {2, 3}, body);
}

}  // namespace

void add_bound_methods(binding_kit::class_<PyGeom>& cls) {
  cls.def("get_local_aabb", &get_aabb<&local_box>, py::arg("data"), py::arg("out") = py::none(),
          "get_local_aabb($self, data, out=None)\nOptional[NDArray[float]]: float32 (*data.shape, 2, 3), the box of\n"
          "the geom in its own frame with each world's size ([..., 0, :] min, [..., 1, :] max); None for an\n"
          "infinite plane (`out` is then left untouched).");
  cls.def("get_world_aabb", &get_aabb<&world_box>, py::arg("data"), py::arg("out") = py::none(),
          "get_world_aabb($self, data, out=None)\nOptional[NDArray[float]]: float32 (*data.shape, 2, 3), the world\n"
          "axis-aligned box around the geom's local box in each world; None for an infinite plane.");
}

}  // namespace tarvensim_python::elements::geom
