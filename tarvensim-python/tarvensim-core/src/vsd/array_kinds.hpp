#pragma once

// Field kinds stored as NumPy arrays that reads share: single vectors and unit
// quaternions (1-D float32), number lists (1-D) and vector lists (2-D, (M, N)).
// Every stored array is a new C-contiguous array owned by the draft.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <fmt/core.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "binding_kit/array_argument.hpp"
#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/path_error.hpp"
#include "tarven_utils/text.hpp"
#include "vsd/object_kinds.hpp"

namespace tarvensim_python::vsd {

[[noreturn]] inline void raise_value_error(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw pybind11::error_already_set();
}

/// Whether an array-like must be one-dimensional or may have any shape (then only its
/// element count matters, as for a vector given as [[1, 2, 3]]).
enum class Dimensions { One, Any };

/// An array-like of numbers as a C-contiguous 1-D array of `Scalar` (or of any shape),
/// converted as every array argument of the module is (binding_kit::real_array): such
/// an array as it is, lists read once with text, bytes and None refused.
template <class Scalar>
pybind11::array_t<Scalar> one_dimensional(pybind11::handle value, Dimensions dimensions = Dimensions::One) {
  const pybind11::array converted = binding_kit::real_array(value, "", pybind11::dtype::of<Scalar>());
  if (dimensions == Dimensions::One && converted.ndim() != 1) {
    binding_kit::throw_expected_given("a one-dimensional array",
                                      "an array of shape " + binding_kit::python_shape_text(binding_kit::shape_of(converted)));
  }
  return pybind11::reinterpret_borrow<pybind11::array_t<Scalar>>(converted);
}

/// The numbers of an array in C order (one copy of an array in another layout).
template <class Scalar>
std::vector<Scalar> contiguous_numbers(const pybind11::array& stored) {
  const pybind11::array_t<Scalar, pybind11::array::c_style | pybind11::array::forcecast> typed(stored);
  const auto* data = typed.data();
  return std::vector<Scalar>(data, data + typed.size());
}

/// A new 1-D array of `Scalar` holding `values`.
template <class Scalar>
pybind11::object new_array(const Scalar* values, std::size_t count) {
  pybind11::array_t<Scalar> out(static_cast<pybind11::ssize_t>(count));
  if (count > 0) std::memcpy(out.mutable_data(), values, count * sizeof(Scalar));
  return out;
}

/// 3-vectors ("Expected 3 elements, got n") and unit quaternions ("quaternion (x, y, z, w) requires
/// exactly 4 elements, got n"), stored as given and normalised when read back. An
/// assigned array-like may have any shape; its elements count in memory order.
template <class T>
struct VectorKind : ObjectKind<VectorKind<T>> {
  static constexpr bool kQuaternion = std::is_same_v<T, Eigen::Quaternionf>;
  static constexpr std::size_t N = serde::MatrixArrayTraits<T>::size;
  using Storage = pybind11::object;

  static Storage into_storage(const T& value) {
    T copy = value;
    return new_array(serde::MatrixArrayTraits<T>::data(copy), N);
  }
  [[noreturn]] static void wrong_count(std::size_t count) {
    if constexpr (kQuaternion) {
      raise_value_error(fmt::format("quaternion (x, y, z, w) requires exactly 4 elements, got {}", count));
    } else {
      raise_value_error(fmt::format("Expected {} elements, got {}", N, count));
    }
  }
  /// The checked numbers of an array: contiguous, exactly N.
  static std::vector<float> numbers(pybind11::handle array) {
    auto values = contiguous_numbers<float>(pybind11::reinterpret_borrow<pybind11::array>(array));
    if (values.size() != N) wrong_count(values.size());
    return values;
  }
  static T from_storage(const Storage& stored) {
    if (!pybind11::isinstance<pybind11::array>(stored)) binding_kit::throw_expected(stored, "a numpy.ndarray");
    const std::vector<float> values = numbers(stored);
    T out;
    float* data = serde::MatrixArrayTraits<T>::data(out);
    if constexpr (kQuaternion) {
      // q / |q|, refused when |q| is zero or not finite.
      float norm_sq = 0.0f;
      for (float c : values) norm_sq += c * c;
      const float norm = std::sqrt(norm_sq);
      if (!(norm > 0.0f) || !std::isfinite(norm)) {
        raise_value_error("quaternion (x, y, z, w) requires a finite non-zero norm, got " + tarven_utils::text::debug(values));
      }
      for (std::size_t i = 0; i < N; ++i) data[i] = values[i] / norm;
    } else {
      for (std::size_t i = 0; i < N; ++i) data[i] = values[i];
    }
    return out;
  }
  static T from_object(pybind11::handle value) { return from_storage(pybind11::reinterpret_borrow<pybind11::object>(value)); }
  static pybind11::object to_object(const T& value) { return into_storage(value); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    return binding_kit::at_path(path, [&] {
      const std::vector<float> values = numbers(one_dimensional<float>(value, Dimensions::Any));
      return new_array(values.data(), values.size());
    });
  }
  /// A constructor argument as the native value (a quaternion normalised), failing
  /// with the path error of `path`.
  static T from_argument(pybind11::handle value, std::string_view path) {
    return binding_kit::at_path(path, [&] {
      const std::vector<float> values = numbers(one_dimensional<float>(value, Dimensions::Any));
      return from_storage(new_array(values.data(), values.size()));
    });
  }
};

template <>
struct Kind<Eigen::Vector3f> : VectorKind<Eigen::Vector3f> {};
template <>
struct Kind<Eigen::Quaternionf> : VectorKind<Eigen::Quaternionf> {};

/// Lists of floats or 32-bit integers: a 1-D array.
template <class Scalar>
  requires(std::is_same_v<Scalar, float> || std::is_same_v<Scalar, std::int32_t>)
struct Kind<std::vector<Scalar>> : ObjectKind<Kind<std::vector<Scalar>>> {
  using Storage = pybind11::object;
  static Storage into_storage(const std::vector<Scalar>& values) { return new_array(values.data(), values.size()); }
  static std::vector<Scalar> from_storage(const Storage& stored) {
    if (!pybind11::isinstance<pybind11::array>(stored)) binding_kit::throw_expected(stored, "a numpy.ndarray");
    return contiguous_numbers<Scalar>(pybind11::reinterpret_borrow<pybind11::array>(stored));
  }
  static std::vector<Scalar> from_object(pybind11::handle value) {
    return from_storage(pybind11::reinterpret_borrow<pybind11::object>(value));
  }
  static pybind11::object to_object(const std::vector<Scalar>& values) { return into_storage(values); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    return binding_kit::at_path(path, [&] {
      const auto values = contiguous_numbers<Scalar>(one_dimensional<Scalar>(value));
      return new_array(values.data(), values.size());
    });
  }
};

/// Lists of N-vectors: a 2-D array of shape (M, N), "Expected (M, N) array, got shape [..]".
template <class S, int N>
struct Kind<std::vector<Eigen::Matrix<S, N, 1>>> : ObjectKind<Kind<std::vector<Eigen::Matrix<S, N, 1>>>> {
  using Vector = Eigen::Matrix<S, N, 1>;
  using Storage = pybind11::object;

  static Storage into_storage(const std::vector<Vector>& values) {
    pybind11::array_t<S> out({static_cast<pybind11::ssize_t>(values.size()), static_cast<pybind11::ssize_t>(N)});
    S* data = out.mutable_data();
    for (std::size_t r = 0; r < values.size(); ++r) {
      for (int c = 0; c < N; ++c) data[r * N + static_cast<std::size_t>(c)] = values[r][c];
    }
    return out;
  }
  static void check_shape(const pybind11::array& array) {
    if (array.ndim() != 2 || array.shape(1) != N) {
      raise_value_error(fmt::format("Expected (M, {}) array, got shape {}", N,
                                    binding_kit::shape_text(binding_kit::shape_of(array))));
    }
  }
  /// The rows of a 2-D array, read through its strides.
  static std::vector<Vector> rows(const pybind11::array& array) {
    check_shape(array);
    // Converting raises (MemoryError) instead of clearing the error as ensure() would.
    const pybind11::array_t<S> typed(array);
    auto view = typed.template unchecked<2>();
    std::vector<Vector> out(static_cast<std::size_t>(view.shape(0)));
    for (pybind11::ssize_t r = 0; r < view.shape(0); ++r) {
      for (int c = 0; c < N; ++c) out[static_cast<std::size_t>(r)][c] = view(r, c);
    }
    return out;
  }
  static std::vector<Vector> from_storage(const Storage& stored) {
    if (!pybind11::isinstance<pybind11::array>(stored)) binding_kit::throw_expected(stored, "a numpy.ndarray");
    return rows(pybind11::reinterpret_borrow<pybind11::array>(stored));
  }
  static std::vector<Vector> from_object(pybind11::handle value) {
    return from_storage(pybind11::reinterpret_borrow<pybind11::object>(value));
  }
  static pybind11::object to_object(const std::vector<Vector>& values) { return into_storage(values); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    return binding_kit::at_path(path, [&] {
      return into_storage(rows(binding_kit::real_array(value, "", pybind11::dtype::of<S>())));
    });
  }
};

}  // namespace tarvensim_python::vsd
