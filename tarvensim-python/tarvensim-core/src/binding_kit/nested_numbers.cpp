#include "binding_kit/nested_numbers.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "binding_kit/array_argument.hpp"
#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/numpy_layout.hpp"
#include "binding_kit/real_number.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// NumPy's limit on the dimensions of an array.
constexpr std::size_t kMaxDimensions = 32;
/// Items read between two looks for a pending Ctrl-C.
constexpr std::size_t kItemsPerSignalCheck = std::size_t{1} << 16;

[[noreturn]] void refuse_item(std::string_view name, const std::string& reason) {
  throw_type_error(name.empty() ? reason : fmt::format("argument '{}': {}", name, reason));
}

[[noreturn]] void raise_named(PyObject* type, std::string_view name, std::string_view reason) {
  const std::string message = name.empty() ? std::string(reason) : fmt::format("{}: {}", name, reason);
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

[[noreturn]] void refuse_too_deep(std::string_view name) {
  refuse_item(name, fmt::format("setting an array element with a sequence. The requested array would exceed the maximum "
                           "number of dimension of {}.",
                           kMaxDimensions));
}

bool is_sequence(py::handle item) { return PyList_Check(item.ptr()) || PyTuple_Check(item.ptr()); }

/// A sequence that is not text: its items are numbers or sequences.
bool other_sequence(py::handle item) {
  PyObject* object = item.ptr();
  return PySequence_Check(object) && !PyUnicode_Check(object) && !PyBytes_Check(object) && !PyByteArray_Check(object);
}

Py_ssize_t sequence_length(py::handle sequence) {
  return PyList_Check(sequence.ptr()) ? PyList_GET_SIZE(sequence.ptr()) : PyTuple_GET_SIZE(sequence.ptr());
}

/// A list or tuple being read and the position of its next item.
struct Frame {
  py::object sequence;
  Py_ssize_t length = 0;
  Py_ssize_t next = 0;
};

/// One pass over the value: the lists entered form the path from the value to the
/// current item (its ancestors); the first item met at each depth gives the shape.
class Walk {
public:
  explicit Walk(std::string_view name) : name_(name) {}

  void run(py::handle value) {
    take(value, 0);
    while (!path_.empty()) {
      Frame& top = path_.back();
      // A conversion may have shortened a list: its length is read at every step.
      if (sequence_length(top.sequence) != top.length) {
        raise_named(PyExc_RuntimeError, name_, "a list changed size while it was read");
      }
      if (top.next == top.length) {
        path_.pop_back();
        continue;
      }
      PyObject* raw = PyList_Check(top.sequence.ptr()) ? PyList_GET_ITEM(top.sequence.ptr(), top.next)
                                                       : PyTuple_GET_ITEM(top.sequence.ptr(), top.next);
      ++top.next;
      // Owned: the item's own conversion may drop it from its list.
      const auto item = py::reinterpret_borrow<py::object>(raw);
      const std::size_t depth = path_.size();
      if (++items_read_ % kItemsPerSignalCheck == 0 && PyErr_CheckSignals() != 0) throw py::error_already_set();
      take(item, depth);
    }
  }

  py::array result(const py::dtype& dtype) const {
    if (ragged_after_) {
      const std::span<const std::size_t> detected(shape_.data(), *ragged_after_);
      refuse_item(name_, fmt::format("setting an array element with a sequence. The requested array has an inhomogeneous "
                                "shape after {} dimensions. The detected shape was {} + inhomogeneous part.",
                                *ragged_after_, python_shape_text(detected)));
    }
    const std::vector<py::ssize_t> dims(shape_.begin(), shape_.end());
    if (dtype.equal(py::dtype::of<float>())) {
      py::array_t<float> out(dims);
      std::ranges::transform(values_, out.mutable_data(), [](double v) { return static_cast<float>(v); });
      return out;
    }
    py::array_t<double> exact(dims);
    std::ranges::copy(values_, exact.mutable_data());
    if (dtype.equal(py::dtype::of<double>())) return exact;
    return c_order_array(exact, dtype);
  }

private:
  /// A list or tuple at `depth`: refused when it is one of its own ancestors, else
  /// its length checked against the shape, then read item by item.
  void enter(py::handle sequence, std::size_t depth) {
    for (const Frame& ancestor : path_) {
      if (ancestor.sequence.ptr() == sequence.ptr()) {
        raise_named(PyExc_ValueError, name_, "a list that contains itself holds no numbers");
      }
    }
    if (depth >= kMaxDimensions) refuse_too_deep(name_);
    const Py_ssize_t length = sequence_length(sequence);
    const auto extent = static_cast<std::size_t>(length);
    if (!ragged_after_) {
      if ((ndim_ && depth >= *ndim_) || (depth < shape_.size() && shape_[depth] != extent)) {
        ragged_after_ = depth;
      } else if (depth == shape_.size()) {
        shape_.push_back(extent);
        if (length == 0) ndim_ = depth + 1;
      }
    }
    path_.push_back({py::reinterpret_borrow<py::object>(sequence), length, 0});
  }

  /// An item that ends the nesting at `depth`, spanning `dims` more dimensions (none
  /// for a number): the shape so far, or the shape it gives.
  bool fits(std::size_t depth, std::span<const std::size_t> dims) {
    if (ragged_after_) return false;
    if (!ndim_) {
      shape_.insert(shape_.end(), dims.begin(), dims.end());
      ndim_ = depth + dims.size();
      return true;
    }
    const bool same = depth + dims.size() == *ndim_ &&
                      std::ranges::equal(std::span(shape_).subspan(depth), dims);
    if (!same) ragged_after_ = depth;
    return same;
  }

  void take(py::handle item, std::size_t depth) {
    if (is_sequence(item)) {
      enter(item, depth);
    } else if (PyFloat_CheckExact(item.ptr())) {
      if (fits(depth, {})) values_.push_back(PyFloat_AS_DOUBLE(item.ptr()));
    } else if (py::isinstance<py::array>(item)) {
      take_array(py::reinterpret_borrow<py::array>(item), depth);
    } else if (const std::optional<double> number = optional_real_number(item)) {
      if (fits(depth, {})) values_.push_back(*number);
    } else if (other_sequence(item)) {
      // A range or a sequence of the caller's own, its items read once into a tuple.
      const auto items = py::reinterpret_steal<py::object>(PySequence_Tuple(item.ptr()));
      if (!items) throw py::error_already_set();
      enter(items, depth);
    } else {
      refuse_item(name_, fmt::format("must be real number, not {}", Py_TYPE(item.ptr())->tp_name));
    }
  }

  void take_array(const py::array& array, std::size_t depth) {
    if (!numeric_kind(array.dtype())) {
      refuse_item(name_, fmt::format("an array of dtype {} holds no numbers", dtype_text(array)));
    }
    if (depth + static_cast<std::size_t>(array.ndim()) > kMaxDimensions) refuse_too_deep(name_);
    if (!fits(depth, shape_of(array))) return;
    const auto exact = py::reinterpret_steal<py::array_t<double>>(c_order_array(array, py::dtype::of<double>()).release());
    values_.insert(values_.end(), exact.data(), exact.data() + exact.size());
  }

  std::string_view name_;
  std::vector<Frame> path_;
  std::vector<std::size_t> shape_;
  std::optional<std::size_t> ndim_;
  /// The dimensions after which the lists were found of unequal lengths or depths.
  std::optional<std::size_t> ragged_after_;
  std::vector<double> values_;
  std::size_t items_read_ = 0;
};

}  // namespace

py::array nested_numbers(py::handle value, std::string_view name, const py::dtype& dtype) {
  Walk walk(name);
  walk.run(value);
  return walk.result(dtype);
}

}  // namespace tarvensim_python::binding_kit
