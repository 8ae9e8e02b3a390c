/*
 * Exposes a model's height fields to Python through light handles made of a model reference and an
 * index. A handle stores no heights: the accessors go through record_of, which finds the record in
 * the model's store at the time of the call. Geometries refer to a height field by name, so the
 * lookups here go from geometry to name, to index, to handle. Array properties return fresh
 * copies, so writes from Python do not reach the model.
 */
#include "elements/geom/hfield.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/geom/geom.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

namespace {

using tarvensim_core::model::hfield::HField;

// The reference points into the model's store and stays usable because the handle owns a reference
// to the model object. Do not keep it beyond the handle's life.
const HField& record_of(const PyHField& handle) {
  return hfields_of(handle.model.cast<const model::PySceneModel&>()).at(handle.index);
}

float get(const PyHField& handle, binding_kit::IntArg row_arg, binding_kit::IntArg col_arg) {
  const std::size_t row = binding_kit::extract_usize(row_arg, "row");
  const std::size_t col = binding_kit::extract_usize(col_arg, "col");
  const HField& field = record_of(handle);
  // Row and column are tested separately because the flat index alone would hide a bad column:
  // with ncol 4, row 0 and column 4 would land on row 1, column 0.
  if (row >= field.nrow || col >= field.ncol) {
    throw py::index_error(
        fmt::format("Index out of bounds: row {}, col {}, but nrow {}, ncol {}", row, col, field.nrow, field.ncol));
  }
  // Row-major position: with ncol 4, row 2 and column 1 give 9.
  const std::size_t at = row * field.ncol + col;
  // The indices fit the grid at this point, so a miss means the stored heights are fewer than nrow
  // * ncol. That is a fault in the model's data, hence not an IndexError.
  if (at >= field.heights.size()) {
    tarven_utils::fault(
        fmt::format("index out of bounds: the len is {} but the index is {}", field.heights.size(), at));
  }
  return field.heights[at];
}

py::object height_matrix(const PyHField& handle) {
  const HField& field = record_of(handle);
  py::array_t<float> flat(static_cast<py::ssize_t>(field.heights.size()));
  std::ranges::copy(field.heights, flat.mutable_data());
  // NumPy reshapes in row-major order by default, matching r * ncol + c. It raises ValueError if
  // the number of heights differs from nrow * ncol.
  return flat.attr("reshape")(py::make_tuple(field.nrow, field.ncol));
}

py::array_t<float> bound(const PyHField& handle) {
  const auto& box = record_of(handle).bound;
  py::array_t<float> array(6);
  float* out = array.mutable_data();
  // Entries 0 to 2 take the minimum and 3 to 5 the maximum, so axis y ends up at 1 and 4.
  for (int a = 0; a < 3; ++a) {
    out[a] = box.min[a];
    out[3 + a] = box.max[a];
  }
  return array;
}

}  // namespace

const tarven_utils::asset::AssetSet<HField>& hfields_of(const model::PySceneModel& model) {
  return model.model().store().get<tarven_utils::asset::AssetSet<HField>>();
}

std::optional<std::size_t> get_hfield_index(const model::PySceneModel& model, const std::string& name) {
  return hfields_of(model).index_of(name);
}

// Two calls with the same index yield two distinct Python objects, so compare handles by model and
// index and not by identity.
py::object get_hfield(const py::object& model, std::size_t index) {
  if (index >= hfields_of(model.cast<const model::PySceneModel&>()).len()) return py::none();
  return py::cast(PyHField{model, index});
}

// A missing name and a name the model does not know both come back as nullopt, so callers cannot
// tell them apart. The name is looked up again on each call.
std::optional<std::size_t> hfield_index_of_geom(const PyGeom& geom) {
  const auto& name = geom.view().geom.geometry.hfield;
  if (!name) return std::nullopt;
  return get_hfield_index(geom.scene_model(), *name);
}

py::object hfield_of_geom(const PyGeom& geom) {
  const auto index = hfield_index_of_geom(geom);
  if (!index) return py::none();
  return get_hfield(geom.model, *index);
}

// A handle holds a strong reference to its model, which is why that member is passed to the
// garbage collection support when the class is created.
void add_hfield(py::module_& module) {
  binding_kit::class_<PyHField> cls(
      module, "HField",
      "The HField object is the handle of one height field of a SceneModel: a regular grid\n"
      "of terrain heights, row r (along y, row 0 on the -y side) and column c (along x) at\n"
      "r * ncol + c. It reads the model's values on every access.",
      binding_kit::gc_members<&PyHField::model>());
  cls.def_readonly("model", &PyHField::model, "SceneModel: The scene model that this hfield belongs to.");
  cls.def_readonly("index", &PyHField::index, "int: The index of the hfield in the scene.");
  cls.def_property_readonly(
      "name", [](const PyHField& h) { return record_of(h).name; }, "Optional[str]: The name, or None.");
  cls.def_property_readonly(
      "nrow", [](const PyHField& h) { return record_of(h).nrow; }, "int: The number of grid rows (along y).");
  cls.def_property_readonly(
      "ncol", [](const PyHField& h) { return record_of(h).ncol; }, "int: The number of grid columns (along x).");
  cls.def_property_readonly("height_matrix", &height_matrix,
                            "NDArray[float]: A new float32 (nrow, ncol) copy of the heights on every read:\n"
                            "writing into it changes no height.");
  cls.def_property_readonly("bound", &bound,
                            "NDArray[float]: The local bounding box (6,): min x, y, z, then max x, y, z.\n"
                            "A new copy on every read.");
  cls.def("get", &get, py::arg("row"), py::arg("col"), "get($self, row, col)\nfloat: The height at (row, col).");
}

}  // namespace tarvensim_python::elements::geom
