#include "binding_kit/slice_items.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

std::optional<py::list> get_slice_item(std::span<const py::object> items, py::handle key) {
  if (!PySlice_Check(key.ptr())) return std::nullopt;
  Py_ssize_t start = 0;
  Py_ssize_t stop = 0;
  Py_ssize_t step = 0;
  if (PySlice_Unpack(key.ptr(), &start, &stop, &step) != 0) throw py::error_already_set();
  const Py_ssize_t length = PySlice_AdjustIndices(static_cast<Py_ssize_t>(items.size()), &start, &stop, step);
  py::list out(length);
  for (Py_ssize_t i = 0; i < length; ++i) {
    const py::object& item = items[static_cast<std::size_t>(start + i * step)];
    PyList_SET_ITEM(out.ptr(), i, item.inc_ref().ptr());
  }
  return out;
}

std::optional<std::size_t> list_position(py::handle key, std::size_t length) {
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(key.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  long long position = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (position == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0) return std::nullopt;
  if (position < 0) position += static_cast<long long>(length);
  if (position < 0 || static_cast<unsigned long long>(position) >= length) return std::nullopt;
  return static_cast<std::size_t>(position);
}

}  // namespace tarvensim_python::binding_kit
