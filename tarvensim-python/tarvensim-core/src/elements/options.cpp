#include "elements/options.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/real_number.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/rw_property.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/model/options/options.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_core::model::options::Options;

constexpr const char* kGravityError = "Gravity must be a numpy array of shape (3,) or a list of three floats.";

const Options& options(const PyOptions& self) {
  return self.model.cast<const model::PySceneModel&>().model().store().get<Options>();
}

Options& options_mut(const PyOptions& self) {
  Options* found = self.model.cast<model::PySceneModel&>().model_mut().store_mut().try_get_mut<Options>();
  if (found == nullptr) tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<Options>());
  return *found;
}

[[noreturn]] void raise(PyObject* type, const char* message) {
  PyErr_SetString(type, message);
  throw py::error_already_set();
}

/// Any number Python can turn into a float, as a 32-bit float.
float extract_f32(py::handle value, const char* name) {
  return binding_kit::with_argument_name(name, [&] {
    const double converted = PyFloat_AsDouble(value.ptr());
    if (converted == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<float>(converted);
  });
}

/// Whether `value` holds numbers of a kind a gravity is written in: an array of a
/// float or signed-integer dtype, or any other sequence but text and bytes (whose
/// items read as character codes: b'ab\x00' is no [97, 98, 0]). An unsigned array has
/// wrapped its negative values already (np.array([0, 0, -9], np.uint8) holds 247).
bool signed_numbers(py::handle value) {
  if (py::isinstance<py::array>(value)) {
    const char kind = py::reinterpret_borrow<py::array>(value).dtype().kind();
    return kind == 'f' || kind == 'i';
  }
  return !PyUnicode_Check(value.ptr()) && !PyBytes_Check(value.ptr()) && !PyByteArray_Check(value.ptr()) &&
         !PyMemoryView_Check(value.ptr()) && PySequence_Check(value.ptr());
}

/// A float or signed-integer array of shape (3,), or a sequence of exactly three
/// numbers, read item by item (through the iterator, which owns each item).
std::array<float, 3> gravity_argument(py::handle value) {
  if (!signed_numbers(value)) raise(PyExc_TypeError, kGravityError);
  if (py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).ndim() != 1) {
    raise(PyExc_TypeError, kGravityError);
  }
  // A sequence without a length (only __getitem__) is not a list of three floats either.
  const Py_ssize_t size = PySequence_Size(value.ptr());
  if (size < 0) binding_kit::clear_refusal_unless_passing_through();
  if (size != 3) raise(PyExc_TypeError, kGravityError);
  std::array<float, 3> out{};
  std::size_t i = 0;
  for (py::handle item : py::iter(value)) {
    if (i == 3) raise(PyExc_TypeError, kGravityError);
    // An interrupt or an exception of the item's own passes unchanged.
    const std::optional<double> component = binding_kit::optional_real_number(item);
    if (!component) raise(PyExc_TypeError, kGravityError);
    out[i++] = static_cast<float>(*component);
  }
  if (i != 3) raise(PyExc_TypeError, kGravityError);
  return out;
}

py::array_t<float> gravity(const PyOptions& self) {
  const auto& g = options(self).gravity;
  py::array_t<float> out(3);
  for (int i = 0; i < 3; ++i) out.mutable_at(i) = g[i];
  return out;
}

std::string text_form(const PyOptions& self) {
  using tarven_utils::text::debug;
  using tarven_utils::text::display;
  const Options& o = options(self);
  const std::string indent = "\n                    ";
  return fmt::format(
      "Options({0}timestep={1},{0}gravity=[[{2}, {3}, {4}]],{0}max_iterations={5},{0}solver_tolerance={6},"
      "{0}disable_gravity={7},{0}disable_contacts={8},\n                )",
      indent, display(o.timestep), debug(o.gravity.x()), debug(o.gravity.y()), debug(o.gravity.z()),
      o.max_iterations, display(o.solver_tolerance), debug(o.disable_gravity), debug(o.disable_contacts));
}

template <class Get, class Set>
void def_option(binding_kit::class_<PyOptions>& cls, const char* name, Get get, Set set, const char* doc) {
  def_rw_property(cls, name, binding_kit::function(get), binding_kit::function(set), doc);
}

}  // namespace

void add_options(py::module_& module) {
  binding_kit::class_<PyOptions> cls(module, "Options",
                                     "The Options object represents the simulation options.\n\n"
                                     "Reached through `model.options`; every Options object of a model edits the same\n"
                                     "settings, which act from the next step of every world.");
  def_option(
      cls, "timestep", [](const PyOptions& o) { return options(o).timestep; },
      [](const PyOptions& o, py::handle value) {
        const float timestep = extract_f32(value, "value");
        if (!(timestep > 0.0f)) raise(PyExc_ValueError, "Timestep must be positive.");
        // An infinite step (also a double too large for a 32-bit float) turns every world's state non-finite.
        if (std::isinf(timestep)) raise(PyExc_ValueError, "Timestep must be finite.");
        options_mut(o).timestep = timestep;
      },
      "float: The delta time for each simulation step.");
  def_option(
      cls, "gravity", &gravity,
      [](const PyOptions& o, py::handle value) {
        const std::array<float, 3> g = gravity_argument(value);
        // A model drafted with such a gravity is refused as well: every world's state would turn NaN.
        if (!std::ranges::all_of(g, [](float x) { return std::isfinite(x); })) {
          raise(PyExc_ValueError, "Gravity must be finite.");
        }
        options_mut(o).gravity = Eigen::Vector3f(g[0], g[1], g[2]);
      },
      "NDArray[float]: The gravity vector applied to the simulation.\n"
      "A new copy on every read: writing into it (m.options.gravity[2] = 0) changes nothing.\n"
      "Assign the whole vector instead (m.options.gravity = [0.0, 0.0, -1.62]).");
  def_option(
      cls, "max_iterations", [](const PyOptions& o) { return options(o).max_iterations; },
      [](const PyOptions& o, py::handle value) {
        const std::size_t iterations = binding_kit::extract_usize(value, "value");
        if (iterations == 0) raise(PyExc_ValueError, "Max iterations must be greater than zero.");
        options_mut(o).max_iterations = iterations;
      },
      "int: The maximum number of iterations for the solver.");
  def_option(
      cls, "solver_tolerance", [](const PyOptions& o) { return options(o).solver_tolerance; },
      [](const PyOptions& o, py::handle value) {
        const float tolerance = extract_f32(value, "value");
        if (!(tolerance > 0.0f)) raise(PyExc_ValueError, "Solver tolerance must be positive.");
        // Also a double past the float range: no residual is ever above an infinite tolerance.
        if (std::isinf(tolerance)) raise(PyExc_ValueError, "Solver tolerance must be finite.");
        options_mut(o).solver_tolerance = tolerance;
      },
      "float: The tolerance for the solver.");
  def_option(
      cls, "disable_gravity", [](const PyOptions& o) { return options(o).disable_gravity; },
      [](const PyOptions& o, py::handle value) {
        options_mut(o).disable_gravity = binding_kit::extract_bool(value, "value");
      },
      "bool: Is the gravity disabled in the simulation?");
  def_option(
      cls, "disable_contacts", [](const PyOptions& o) { return options(o).disable_contacts; },
      [](const PyOptions& o, py::handle value) {
        options_mut(o).disable_contacts = binding_kit::extract_bool(value, "value");
      },
      "bool: Is all contact constraints disabled in the simulation?");
  def_option(
      cls, "max_contacts", [](const PyOptions& o) { return options(o).max_contacts; },
      [](const PyOptions& o, py::handle value) {
        options_mut(o).max_contacts = binding_kit::extract_usize(value, "value");
      },
      "int: The contact cap: the most contacts one world keeps (default 100000). A step or\n"
      "forward_kinematic whose detection finds more raises RuntimeError \"contact cap reached: ...\"\n"
      "and leaves the world with no contacts and its joint state unchanged.");
  cls.def("__str__", &text_form);
  auto scene_model = py::reinterpret_borrow<binding_kit::class_<model::PySceneModel>>(module.attr("SceneModel"));
  scene_model.def_property_readonly(
      "options", [](const py::object& self) { return PyOptions{self}; },
      "Options: The simulation options of this model (a new object bound to it on every access).");
}

}  // namespace tarvensim_python::elements
