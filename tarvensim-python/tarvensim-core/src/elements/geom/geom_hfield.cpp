/*
 * Samples terrain height under world points and registers the height-field geometry class.
 * sample_height resolves the geometry's height field by name, validates the points, then decides
 * whether the worlds share one point list or own one each. Shared points go through the scene
 * data's array helpers; per-world points are cut into chunks that advance in step with the worlds.
 * Both paths evaluate surface_z with the geometry's pose in the world at hand.
 */
#include "elements/geom/geom_hfield.hpp"

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include <pybind11/numpy.h>

#include "binding_kit/array_argument.hpp"
#include "binding_kit/array_checks.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/geom/hfield.hpp"
#include "elements/geom/hfield_sample.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

namespace {

using tarvensim_core::data::InstanceState;

// Sets the Python error first, because error_already_set picks up the pending error when it is
// constructed.
[[noreturn]] void raise(PyObject* type, const char* message) {
  PyErr_SetString(type, message);
  throw py::error_already_set();
}

// An empty range gives 1, so a single point of shape (2,) counts as one point. The size_t start
// value keeps the multiplication in size_t.
std::size_t product(std::vector<std::size_t>::const_iterator first, std::vector<std::size_t>::const_iterator last) {
  return std::accumulate(first, last, std::size_t{1}, std::multiplies<>());
}

/// The points are per world when `xy` has more axes than the batch shape plus one
/// and its leading axes equal the batch shape; otherwise every world samples them all.
bool per_world_points(const std::vector<std::size_t>& batch, const std::vector<std::size_t>& xy) {
  // Needs a non-empty xy, or the unsigned subtraction wraps; sample_height checks that first. With
  // batch (4,), xy (4, 5, 2) is per world, while (4, 2) has too few axes and means 4 shared
  // points.
  return xy.size() - 1 > batch.size() && std::equal(batch.begin(), batch.end(), xy.begin());
}

py::array_t<float> sample_height(const PyGeomHField& geom, binding_kit::SceneDataArg data,
                                 binding_kit::ArrayLikeArg xy_arg, binding_kit::OutArrayArg out) {
  const auto& scene_data = geom.data_argument(data);
  // The name may be absent or unknown. The hfield property answers None in that case, but there is
  // nothing to sample here, so it raises.
  const auto field_index = hfield_index_of_geom(geom);
  if (!field_index) raise(PyExc_RuntimeError, "HFieldGeom has no associated height field asset");
  const auto& field = hfields_of(geom.scene_model()).at(*field_index);
  const HFieldGrid grid = grid_of(field);
  const std::span<const float> heights(field.heights);

  // The points span below looks into this array's buffer, so xy has to stay in scope until
  // sampling ends.
  const binding_kit::HeldArray xy = binding_kit::float32_argument(xy_arg, "xy");
  const std::vector<std::size_t> xy_shape = binding_kit::shape_of(xy);
  if (xy_shape.empty() || xy_shape.back() != 2) raise(PyExc_ValueError, "xy must have shape (..., 2)");
  const std::span<const float> points(xy.data(), static_cast<std::size_t>(xy.size()));

  const std::vector<std::size_t> batch = scene_data.shape();
  const bool per_world = per_world_points(batch, xy_shape);
  // Batch axes are left out of the count when points are per world, and the remaining axes are
  // flattened: batch (4,) with xy (4, 2, 5, 2) gives 10 points per world and a (4, 10) result.
  const std::size_t count = product(xy_shape.begin() + (per_world ? static_cast<std::ptrdiff_t>(batch.size()) : 0),
                                    xy_shape.end() - 1);
  const auto view = geom.view();

  // Empty point sets come this way too, which guarantees that count, the chunk length used further
  // down, is at least 1.
  if (!per_world || count == 0) {
    const auto body = [&](std::span<float> result, const InstanceState& world) {
      const auto pose = view.get_pose(world);
      for (std::size_t k = 0; k < result.size(); ++k) {
        result[k] = surface_z(heights, grid, pose, points[2 * k], points[2 * k + 1]);
      }
    };
    if (out.is_none()) return scene_data.build_array({count}, body);
    return scene_data.fill_array(out, {count}, body);
  }

  std::vector<std::size_t> shape = batch;
  shape.push_back(count);
  py::array_t<float> result = out.is_none() ? py::array_t<float>(shape) : binding_kit::checked_out_array(out, shape, "out");
  internal::CellReader reader(*scene_data.cell);
  internal::ReadView worlds(std::span(reader.worlds()), scene_data.indices);
  // Position p pairs the p-th chunk of count heights, the p-th chunk of 2 * count coordinates and
  // the p-th selected world. For batch (4,) and 5 points each, 20 heights split by 5 and 40
  // coordinates split by 10, giving 4 of both.
  internal::for_each_position(
      [&](std::span<float> values, std::span<const float> own_points, const InstanceState& world) {
        const auto pose = view.get_pose(world);
        for (std::size_t k = 0; k < values.size(); ++k) {
          values[k] = surface_z(heights, grid, pose, own_points[2 * k], own_points[2 * k + 1]);
        }
      },
      velkora_parallel::ChunkedSliceMut<float>(
          std::span<float>(result.mutable_data(), static_cast<std::size_t>(result.size())), count),
      velkora_parallel::ChunkedSlice<float>(points, 2 * count), worlds);
  return result;
}

}  // namespace

// Geom must already be registered, since pybind11 looks up the base class when the derived one is
// created.
void add_geom_hfield(py::module_& module) {
  binding_kit::class_<PyGeomHField, PyGeom> cls(
      module, "GeomHField",
      "A height-field geometry: a grid of heights placed with the geom's pose,\n"
      "centred on its origin, heights along its local z.");
  cls.def_property_readonly("hfield", &hfield_of_geom,
                            "Optional[HField]: The height field the geom names, or None when it names none or\n"
                            "the name is unknown.");
  cls.def("sample_height", &sample_height, py::arg("data"), py::arg("xy"), py::arg("out") = py::none(),
          "sample_height($self, data, xy, out=None)\nNDArray[float]: float32 (*data.shape, N), the world z of the\n"
          "terrain surface under each world point (x, y). `xy` has shape (..., 2): N points shared by every\n"
          "world, or (*data.shape, ..., 2) for each world its own points. Points beyond the grid take the\n"
          "height of the nearest edge.");
}

}  // namespace tarvensim_python::elements::geom
