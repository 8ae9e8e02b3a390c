#include "collection/disjoint_indices.hpp"

#include <optional>

#include <pybind11/numpy.h>

#include "binding_kit/conversion_error.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "binding_kit/unsigned_index.hpp"

namespace py = pybind11;

namespace tarvensim_python::collection {

namespace {

bool is_bool(py::handle item) {
  return PyBool_Check(item.ptr()) || py::isinstance(item, py::module_::import("numpy").attr("bool_"));
}

/// A non-negative int that is not a bool, or none.
std::optional<std::size_t> plain_index(py::handle item) {
  if (is_bool(item)) return std::nullopt;
  return binding_kit::unsigned_index(item);
}

/// A sized sequence other than a text. Items are then read through the iterator,
/// which keeps each one alive while it is read (a NumPy array makes a new object per item).
bool is_sequence(py::handle value) {
  if (!PySequence_Check(value.ptr()) || PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr())) return false;
  if (PySequence_Size(value.ptr()) >= 0) return true;
  binding_kit::clear_refusal_unless_passing_through();
  return false;
}

std::optional<std::vector<std::size_t>> index_list(py::handle value) {
  if (!is_sequence(value)) return std::nullopt;
  if (py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).ndim() != 1) return std::nullopt;
  std::vector<std::size_t> out;
  for (py::handle item : py::iter(value)) {
    const auto index = plain_index(item);
    if (!index) return std::nullopt;
    out.push_back(*index);
  }
  return out;
}

}  // namespace

void DisjointIndices::insert(std::size_t value) {
  if (seen_.insert(value).second) values_.push_back(value);
}

std::optional<std::vector<std::size_t>> mask_positions(py::handle mask) {
  if (!is_sequence(mask)) return std::nullopt;
  if (py::isinstance<py::array>(mask) && py::reinterpret_borrow<py::array>(mask).ndim() != 1) return std::nullopt;
  std::vector<std::size_t> positions;
  std::size_t p = 0;
  for (py::handle item : py::iter(mask)) {
    if (!is_bool(item)) return std::nullopt;
    if (PyObject_IsTrue(item.ptr()) == 1) positions.push_back(p);
    ++p;
  }
  return positions;
}

DisjointIndices DisjointIndices::from_python(py::handle indices) {
  auto values = mask_positions(indices);
  if (!values) values = index_list(indices);
  if (!values) {
    PyErr_SetString(PyExc_TypeError, "Invalid input type for DisjointIndices");
    throw py::error_already_set();
  }
  DisjointIndices set;
  for (const std::size_t value : *values) set.insert(value);
  return set;
}

void add_disjoint_indices(py::module_& module) {
  binding_kit::class_<DisjointIndices> cls(
      module, "DisjointIndices", "An ordered set of distinct non-negative indices that selects worlds of a SceneData.");
  cls.def(py::init([](binding_kit::ArrayLikeArg indices) { return DisjointIndices::from_python(indices); }),
          py::arg("indices"),
          "Create disjoint indices from a list of indices or a bool mask.");
  cls.def_property_readonly("size", &DisjointIndices::size,
                            "The number of elements in the disjoint index set. Alias to `len(set)`.");
  cls.def("__len__", &DisjointIndices::size);
}

}  // namespace tarvensim_python::collection
