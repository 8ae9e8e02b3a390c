#include "low/raycast/ray_classes.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/rw_property.hpp"
#include "low/conversions.hpp"
#include "low/record_class.hpp"

namespace py = pybind11;

namespace tarvensim_python::low::raycast {

namespace {

// Exactly three numbers of any sequence (list, tuple, one-dimensional array).
Eigen::Vector3f vector3_argument(py::handle value, const char* name) {
  if (!PySequence_Check(value.ptr()) || py::isinstance<py::str>(value)) {
    binding_kit::throw_expected(value, "a sequence of float", name);
  }
  const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  if (items.size() != 3) {
    PyErr_SetString(PyExc_ValueError, fmt::format("expected a sequence of length 3 (got {})", items.size()).c_str());
    throw py::error_already_set();
  }
  Eigen::Vector3f out;
  for (int i = 0; i < 3; ++i) {
    const py::object item = items[static_cast<std::size_t>(i)];
    if (!PyFloat_Check(item.ptr()) && !PyLong_Check(item.ptr()) && !PyIndex_Check(item.ptr()) &&
        !PyNumber_Check(item.ptr())) {
      binding_kit::throw_expected(item, "float", fmt::format("{}[{}]", name, i));
    }
    out[i] = static_cast<float>(PyFloat_AsDouble(item.ptr()));
    if (PyErr_Occurred()) throw py::error_already_set();
  }
  return out;
}

float number_argument(py::handle value, const char* name) {
  if (!PyFloat_Check(value.ptr()) && !PyLong_Check(value.ptr())) {
    binding_kit::throw_expected(value, "float", name);
  }
  const double number = PyFloat_AsDouble(value.ptr());
  if (PyErr_Occurred()) throw py::error_already_set();
  return static_cast<float>(number);
}

/// A hit distance bound: a number >= 0 (infinity reaches every hit); NaN and a
/// negative bound, which no distance is within, raise ValueError.
float max_distance_argument(py::handle value) {
  const float distance = number_argument(value, "max_distance");
  if (!(distance >= 0.0f)) {
    throw py::value_error(fmt::format("max_distance must be a number >= 0, got {}", std::string(py::repr(value))));
  }
  return distance;
}

const PyRay& ray_argument(py::handle value) {
  if (!py::isinstance<PyRay>(value)) {
    throw py::type_error(fmt::format("argument 'ray': '{}' object cannot be converted to 'Ray'",
                                     Py_TYPE(value.ptr())->tp_name));
  }
  return value.cast<const PyRay&>();
}

py::list vector_list(const Eigen::Vector3f& v) { return float_list({v.data(), 3}); }

/// A ray from a finite origin along a direction that has a finite, non-zero length
/// (ValueError naming the argument otherwise), the direction normalised.
PyRay checked_ray(binding_kit::ArrayLikeArg origin_arg, binding_kit::ArrayLikeArg direction_arg) {
  const Eigen::Vector3f origin = vector3_argument(origin_arg, "origin");
  const Eigen::Vector3f direction = vector3_argument(direction_arg, "direction");
  if (!origin.allFinite()) {
    throw py::value_error(fmt::format("origin: expected finite x, y, z, got [{}, {}, {}]", origin.x(), origin.y(),
                                      origin.z()));
  }
  const float length = direction.norm();
  if (!(std::isfinite(length) && length > 0.0f)) {
    throw py::value_error(fmt::format("direction: expected a finite vector of non-zero length, got [{}, {}, {}]",
                                      direction.x(), direction.y(), direction.z()));
  }
  return PyRay{origin, normalized(direction)};
}

void add_ray(py::module_& module) {
  binding_kit::class_<PyRay> cls(module, "Ray", "A ray with a world-space origin and direction.");
  cls.def(py::init(&checked_ray), py::arg("origin"), py::arg("direction"),
          "(origin, direction)\nA ray from `origin` along `direction` (normalised here); a non-finite origin or\n"
          "a zero, NaN or infinite direction raises ValueError.");
  cls.def_property_readonly(
      "origin", [](const PyRay& ray) { return vector_list(ray.origin); },
      "List[float]: The starting point of the ray in world space.");
  cls.def_property_readonly(
      "direction", [](const PyRay& ray) { return vector_list(ray.direction); },
      "List[float]: The normalized ray direction in world space.");
}

void add_raycast_info(py::module_& module) {
  binding_kit::class_<PyRaycastInfo> cls(module, "RaycastInfo", "Raycast query parameters.");
  cls.def(py::init([](binding_kit::TypedArgument<"Ray"> ray, binding_kit::FloatArg max_distance,
                      binding_kit::BoolArg enable_inside_hit) {
            return PyRaycastInfo{ray_argument(ray), max_distance_argument(max_distance),
                                 binding_kit::extract_bool(enable_inside_hit, "enable_inside_hit")};
          }),
          py::arg("ray"), py::arg("max_distance") = py::float_(std::numeric_limits<float>::max()),
          py::arg("enable_inside_hit") = false,
          "(ray, max_distance=..., enable_inside_hit=False)\nCreate raycast query parameters.");
  elements::def_rw_property(
      cls, "ray", binding_kit::function([](const PyRaycastInfo& info) { return info.ray; }),
      binding_kit::function([](PyRaycastInfo& info, py::handle ray) { info.ray = ray_argument(ray); }),
      "Ray: The world-space ray.");
  elements::def_rw_property(cls, "max_distance",
                            binding_kit::function([](const PyRaycastInfo& info) { return info.max_distance; }),
                            binding_kit::function([](PyRaycastInfo& info, py::handle value) {
                              info.max_distance = max_distance_argument(value);
                            }),
                            "float: Maximum hit distance along the ray.");
  elements::def_rw_property(cls, "enable_inside_hit",
                            binding_kit::function([](const PyRaycastInfo& info) { return info.enable_inside_hit; }),
                            binding_kit::function([](PyRaycastInfo& info, py::handle value) {
                              info.enable_inside_hit = binding_kit::extract_bool(value, "enable_inside_hit");
                            }),
                            "bool: Whether hits from inside a shape are reported.");
}

void add_raycast_result(py::module_& module) {
  binding_kit::class_<PyRaycastResult> cls(module, "RaycastResult", "The closest hit of a ray cast.");
  cls.def("__init__", [](py::handle, py::args, py::kwargs) { refuse_record_construction("RaycastResult"); });
  cls.def_property_readonly(
      "collider_index", [](const PyRaycastResult& hit) { return hit.collider_index; }, "int: The hit collider index.");
  cls.def_property_readonly(
      "distance", [](const PyRaycastResult& hit) { return hit.distance; },
      "float: The distance from the ray origin to the hit point.");
  cls.def_property_readonly(
      "normal", [](const PyRaycastResult& hit) { return vector_list(hit.normal); },
      "List[float]: The world-space hit normal.");
}

}  // namespace

Eigen::Vector3f normalized(const Eigen::Vector3f& v) {
  const float length = std::sqrt((v.x() * v.x() + v.y() * v.y()) + v.z() * v.z());
  return v / length;
}

void add_ray_classes(py::module_& module) {
  add_ray(module);
  add_raycast_info(module);
  add_raycast_result(module);
}

}  // namespace tarvensim_python::low::raycast
