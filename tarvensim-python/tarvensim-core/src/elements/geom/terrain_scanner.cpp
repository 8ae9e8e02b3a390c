/*
 * Samples terrain heights at a fixed pattern of points that follows a link. Construction checks
 * the arguments once and stores the points, the indices and the grid parameters, so a scan only
 * has to check its data and output. For each world the scan takes the link's position and heading,
 * turns and shifts the points, and asks `surface_z` for the ground height at each one.
 */
#include "elements/geom/terrain_scanner.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/array_checks.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/geom/geom_hfield.hpp"
#include "elements/geom/hfield.hpp"
#include "model/link.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

namespace {

using tarvensim_core::data::InstanceState;

// Sets the Python error and throws, so code after a failed check can rely on what was checked.
[[noreturn]] void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

// The order of the checks matters in two places: the shape is tested before the loop reads pairs,
// and the models are compared before the link index is stored, as that index means nothing in
// another model.
PyTerrainScanner make_scanner(binding_kit::TypedArgument<"GeomHField"> terrain_arg,
                              binding_kit::TypedArgument<"Link"> frame_arg, binding_kit::ArrayLikeArg offsets_arg,
                              binding_kit::StrArg alignment_arg, binding_kit::StrArg output_arg) {
  const auto& terrain = binding_kit::extract_instance<PyGeomHField>(terrain_arg, "terrain");
  const auto& frame = binding_kit::extract_instance<model::PyLink>(frame_arg, "frame");
  const std::string alignment = binding_kit::extract_str(alignment_arg, "alignment");
  const std::string output = binding_kit::extract_str(output_arg, "output");
  // The refused text is shown quoted and escaped, as a string literal.
  using tarven_utils::text::debug;
  if (alignment != "yaw") {
    raise(PyExc_ValueError, fmt::format("unsupported alignment: {}, expected \"yaw\"", debug(alignment)));
  }
  if (output != "height" && output != "clearance") {
    raise(PyExc_ValueError, fmt::format("unsupported output: {}, expected \"height\" or \"clearance\"", debug(output)));
  }
  const binding_kit::HeldArray offsets = binding_kit::float32_argument(offsets_arg, "offsets");
  const std::vector<std::size_t> shape = binding_kit::shape_of(offsets);
  // The number of dimensions is tested first, so `shape[1]` is not read for a flat array. N = 0
  // passes and gives a scanner without points.
  if (shape.size() != 2 || shape[1] != 2) {
    raise(PyExc_ValueError, fmt::format("offsets must have shape (N, 2), got {}", binding_kit::shape_text(shape)));
  }
  PyTerrainScanner scanner;
  // Row k lies at 2k and 2k + 1: for shape (3, 2) the last point is read from elements 4 and 5.
  for (std::size_t k = 0; k < shape[0]; ++k) scanner.points.push_back({offsets.data()[2 * k], offsets.data()[2 * k + 1]});
  if (!terrain.model.is(frame.model)) raise(PyExc_ValueError, "terrain and frame must belong to the same SceneModel");
  const auto field = hfield_index_of_geom(terrain);
  if (!field) raise(PyExc_RuntimeError, "GeomHField has no associated height field asset");
  scanner.model = terrain.model;
  scanner.terrain_geom = terrain.index;
  scanner.frame_link = frame.index;
  scanner.hfield = *field;
  // The grid is worked out once here, while `scan` looks up the heights on each call, so the
  // field's row and column counts must stay as they were.
  scanner.grid = grid_of(hfields_of(terrain.scene_model()).at(*field));
  scanner.clearance = output == "clearance";
  return scanner;
}

py::array_t<float> scan(const PyTerrainScanner& scanner, binding_kit::SceneDataArg data, binding_kit::OutArrayArg out) {
  const auto& scene_model = scanner.model.cast<const model::PySceneModel&>();
  const auto& scene_data = binding_kit::extract_instance<data::PySceneData>(data, "data");
  // Another model's worlds would be read with this model's link and geometry indices.
  model::require_same_model(scene_model, scene_data.model_uid);
  const tarvensim_hl::model::SceneTreeViewer viewer(scene_model.model());
  const auto link = viewer.link(scanner.frame_link);
  const auto terrain = viewer.geom(scanner.terrain_geom);
  const std::span<const float> heights(hfields_of(scene_model).at(scanner.hfield).heights);
  const auto body = [&](std::span<float> result, const InstanceState& world) {
    const auto frame = link.get_pose(world);
    const Eigen::Quaternionf& q = frame.rotation;
    // Heading from the quaternion alone: for (0, 0, 0.7071, 0.7071) the arguments are about 1 and
    // 0, so yaw is π/2. Then c = 0 and s = 1, and the offset (1, 0) lands one unit along world y.
    const float yaw = std::atan2(2.0f * (q.x() * q.y() + q.z() * q.w()), 1.0f - 2.0f * (q.y() * q.y() + q.z() * q.z()));
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    const auto ground = terrain.get_pose(world);
    for (std::size_t k = 0; k < result.size(); ++k) {
      const auto [ox, oy] = scanner.points[k];
      const float x = frame.position.x() + c * ox - s * oy;
      const float y = frame.position.y() + s * ox + c * oy;
      const float z = surface_z(heights, scanner.grid, ground, x, y);
      // Clearance is signed: a frame at z = 1.2 over ground at 0.5 gives 0.7, and a frame below
      // the surface gives a negative number.
      result[k] = scanner.clearance ? frame.position.z() - z : z;
    }
  };
  // Both ways use the same body and the same item shape, one float per scan point, which is why
  // `result` and `points` can share the index k.
  if (out.is_none()) return scene_data.build_array({scanner.points.size()}, body);
  return scene_data.fill_array(out, {scanner.points.size()}, body);
}

}  // namespace

void add_terrain_scanner(py::module_& module) {
  binding_kit::class_<PyTerrainScanner> cls(
      module, "TerrainScanner",
      "Samples the terrain height around a link in every world of a batch.\n\n"
      "The terrain is a GeomHField; the scan points (N, 2) lie in the link's XY plane\n"
      "turned by its heading (roll and pitch are ignored).",
      binding_kit::gc_members<&PyTerrainScanner::model>());
  cls.def(py::init(&make_scanner), py::arg("terrain"), py::arg("frame"), py::arg("offsets"),
          py::arg("alignment") = "yaw", py::arg("output") = "height",
          "TerrainScanner(terrain, frame, offsets, alignment=\"yaw\", output=\"height\")");
  cls.def("scan", &scan, py::arg("data"), py::arg("out") = py::none(),
          "scan($self, data, out=None)\nNDArray[float]: float32 (*data.shape, N), the terrain height under each\n"
          "scan point (output \"height\") or the frame's height above it (output \"clearance\").");
}

}  // namespace tarvensim_python::elements::geom
