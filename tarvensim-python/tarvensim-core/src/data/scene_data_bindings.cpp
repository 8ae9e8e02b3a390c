// The Python class `SceneData`: construction, indexing and the batch members that
// read and write DoF positions, velocities and actuator controls, and reset worlds.

#include "data/scene_data_bindings.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/finite_values.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "data/unsteppable_positions.hpp"
#include "data/world_kernels.hpp"
#include "low/low_data.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace py = pybind11;

namespace tarvensim_python::data {

namespace {

using binding_kit::ArrayArgument;
using model::PySceneModel;
using tarvensim_core::data::InstanceState;

// Sets the Python error first and then throws, because `error_already_set` picks up the error that
// is pending at that moment. The GIL must be held here.
[[noreturn]] void throw_value_error(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

/// An input of rows of `row_len` values: one row per selected world or one for all,
/// its full shape checked.
ArrayArgument rows_input(const PySceneData& data, py::handle value, std::size_t row_len, std::string_view name) {
  // The item is one-dimensional, so for a view of 3 worlds and a `row_len` of 7 the accepted
  // shapes are (3, 7) and (7,). The result's `per_world` tells the callers which of the two they
  // got.
  const std::size_t item[] = {row_len};
  return binding_kit::array_argument(value, name, data.shape(), item, binding_kit::Broadcast::OneForAll);
}

/// The first row that is not a valid set of DoF positions, as its message followed by
/// the joint and, for rows per world, the world: "... quaternion. (joint 'ball' of world 2)";
/// then the first value that is not finite: "dof_pos: joint 'slide' of world 1 has a
/// value that is not finite: [NaN]".
std::optional<std::string> invalid_dof_pos(const PySceneModel& model, const PySceneData& data,
                                           const ArrayArgument& rows) {
  const auto& joints = model.model().store().get<tarvensim_core::model::scene::LowPhyScene>().joints;
  const std::size_t row_len = data.num_dof_pos;
  const std::span<const float> values = rows.values();
  // A model without DoF positions has a row length of 0, which must not reach the division; the
  // count is then 0 and the loop is skipped. Otherwise 21 values in rows of 7 give 3 rows.
  const std::size_t count = row_len == 0 ? 0 : values.size() / row_len;
  for (std::size_t r = 0; r < count; ++r) {
    // The error carries a joint index from the model's own list, which is looked up in
    // `data.joints` for the label, so both lists must keep the same joint order.
    if (auto valid = joints.valid_dof_pos(values.subspan(r * row_len, row_len)); !valid) {
      const std::string& joint = data.joints->at(valid.error().joint).label;
      return fmt::format("{} ({})", valid.error().message(),
                         rows.per_world ? fmt::format("{} of world {}", joint, r) : joint);
    }
  }
  // Runs only once all rows have passed the model's check. Its message already names the joint
  // and, for rows per world, the world, so only the argument name is put in front.
  if (auto refused = unsteppable_positions(*data.joints, values, row_len, rows.per_world)) {
    return "dof_pos: " + *refused;
  }
  return std::nullopt;
}

// Unwraps the Python argument and refuses a model whose identity is not the one the worlds were
// made from. The returned reference points into the caller's Python object, so it must not outlive
// the call.
const PySceneModel& same_model(const PySceneData& data, binding_kit::SceneModelArg model) {
  const auto& scene_model = binding_kit::extract_instance<PySceneModel>(model, "model");
  model::require_same_model(scene_model, data.model_uid);
  return scene_model;
}

// The length of `batch` decides the shape: an empty list gives one world, [4] gives four worlds,
// and [2, 3] has two dimensions and raises TypeError before any world is allocated.
PySceneData make_scene_data(binding_kit::SceneModelArg model, py::handle batch) {
  const auto& scene_model = binding_kit::extract_instance<PySceneModel>(model, "model");
  const std::vector<std::size_t> dims = binding_kit::extract_usize_list(batch, "batch");
  if (dims.size() > 1) {
    PyErr_SetString(PyExc_TypeError, "currently the dim of batch must be 0 or 1.");
    throw py::error_already_set();
  }
  return PySceneData::make(scene_model, dims);
}

// The shape check comes first because `invalid_dof_pos` cuts the values into rows of `num_dof_pos`
// without checking the length again. The model's identity is settled before its joints are used to
// judge the rows.
void set_dof_pos(const PySceneData& data, py::handle dof_pos, binding_kit::SceneModelArg model) {
  const ArrayArgument rows = rows_input(data, dof_pos, data.num_dof_pos, "dof_pos");
  const PySceneModel& scene_model = same_model(data, model);
  // Every row is checked before any world is written, so a refused call changes nothing.
  if (auto invalid = invalid_dof_pos(scene_model, data, rows)) throw_value_error(*invalid);
  const auto& compiled = scene_model.model();
  // `write_rows` hands its body only a world and a row, so the compiled model that `write_dof_pos`
  // needs is captured. The capture by reference is enough because the loop ends before this
  // function returns.
  data.write_rows(rows.values(), data.num_dof_pos, rows.per_world,
                  [&compiled](InstanceState& world, std::span<const float> row) { write_dof_pos(compiled, world, row); });
}

// Velocities have no per-joint rule such as unit length, so no model is needed: the shape and
// finite values are checked, and then `write_dof_vel` copies the rows. Both checks precede the
// write, so a refused array leaves the worlds unchanged.
void set_dof_vel(const PySceneData& data, py::handle dof_vel) {
  const ArrayArgument rows = rows_input(data, dof_vel, data.num_dof_vel, "dof_vel");
  binding_kit::require_finite_values(rows.array, "dof_vel");
  data.write_rows(rows.values(), data.num_dof_vel, rows.per_world, write_dof_vel);
}

// Setter behind the `actuator_ctrls` property. The shape is checked even when the model has no
// actuators, so a wrongly shaped array is refused there too instead of being dropped silently.
void set_actuator_ctrls(const PySceneData& data, py::handle value) {
  const ArrayArgument ctrls = rows_input(data, value, data.num_actuators, "actuator_ctrls");
  binding_kit::require_finite_values(ctrls.array, "actuator_ctrls");
  // A model without actuators takes its empty rows and has nothing to write.
  if (data.num_actuators == 0) return;
  data.write_rows(ctrls.values(), data.num_actuators, ctrls.per_world, write_actuator_ctrls);
}

// Takes one of two paths: without positions and velocities each selected world becomes a plain
// copy of the initial state, and with both given `reset_world` also writes the rows. Arguments are
// checked before the writer flag is taken, so a refused call leaves the worlds and `changed` as
// they were.
void reset(const PySceneData& data, binding_kit::SceneModelArg model, py::handle dof_pos, py::handle dof_vel,
           py::handle forward_kinematic) {
  const bool run_fk = binding_kit::extract_bool(forward_kinematic, "forward_kinematic");
  const PySceneModel& scene_model = same_model(data, model);
  const auto& compiled = scene_model.model();
  // Built once per call and then copied into each selected world, so the cost of making the
  // initial data does not grow with the batch.
  const InstanceState initial = tarvensim_hl::model::make_data(compiled);
  // The two tests differ exactly when one argument is given and the other is None, so below this
  // line looking at `dof_pos` alone tells which path to take.
  if (dof_pos.is_none() != dof_vel.is_none()) throw_value_error("dof_pos and dof_vel must be provided together");
  if (dof_pos.is_none()) {
    // The writer is a named local so that it outlives the loop below, which works on the worlds it
    // gives access to.
    const internal::CellWriter writer = data.reset_writer(initial);
    internal::for_each_position(
        [&](InstanceState& world) {
          // The assignment replaces the whole state, link poses included, so forward kinematics
          // has to come after it or its result would be overwritten.
          world = initial;
          if (run_fk) tarvensim::simulator::forward_kinematic(compiled, world);
        },
        internal::WriteView(std::span(writer.worlds()), data.indices));
  } else {
    const ArrayArgument pos = rows_input(data, dof_pos, data.num_dof_pos, "dof_pos");
    const ArrayArgument vel = rows_input(data, dof_vel, data.num_dof_vel, "dof_vel");
    // Velocities are judged before positions, so when both arrays hold bad values the caller sees
    // the message about `dof_vel`.
    binding_kit::require_finite_values(vel.array, "dof_vel");
    if (auto invalid = invalid_dof_pos(scene_model, data, pos)) throw_value_error(*invalid);
    const internal::CellWriter writer = data.reset_writer(initial);
    internal::WriteView view(std::span(writer.worlds()), data.indices);
    const auto body = [&](InstanceState& world, std::span<const float> p, std::span<const float> v) {
      reset_world(world, compiled, initial, p, v, run_fk);
    };
    // Each `with_rows` call settles for its own array whether it holds a row per world or one for
    // all, so the two may differ: with 3 worlds, positions of shape (3, 7) can go with velocities
    // of shape (6,). The loop sits in the inner lambda because only there are both parts known.
    internal::with_rows(pos.values(), data.num_dof_pos, pos.per_world, view.len(), [&](auto pos_part) {
      internal::with_rows(vel.values(), data.num_dof_vel, vel.per_world, view.len(), [&](auto vel_part) {
        internal::for_each_position(body, view, std::move(pos_part), std::move(vel_part));
      });
    });
  }
  // Stored last, so an exception above leaves the flag untouched. The release order lets a thread
  // that reads true with an acquire load also see the world writes made before it.
  data.changed->store(true, std::memory_order_release);
}

// Builds a real Python tuple, as numpy does for its shapes: () for one world and (4,) for a batch
// of four.
py::tuple shape_tuple(const PySceneData& data) {
  const std::vector<std::size_t> shape = data.shape();
  py::tuple out(shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) out[i] = py::int_(shape[i]);
  return out;
}

constexpr const char* kClassDoc = R"(SceneData(model, batch=...)
The states of one world or of a batch of worlds of a SceneModel.

Without `batch` it holds one world (shape ()); with `batch=[n]` it holds n worlds
(shape (n,)). Indexing with an int or a bool mask gives a view that reads and
writes the same worlds without copying them. The state arrays (dof_pos, dof_vel,
actuator_ctrls) are new copies on every read, so writing into one changes no world:
write dof_pos with set_dof_pos(values, model) and dof_vel with set_dof_vel(values)
(neither can be assigned), and actuator_ctrls by assigning the whole array.

Args:
    model (SceneModel): the model whose worlds these are.
    batch (Sequence[int]): [n] for a batch of n worlds; omitted for one world.
)";

}  // namespace

// Registers the class on `module`. Members with logic of their own are free functions above, and
// the lambdas here mostly tie a property to `build_array` and a world kernel.
void add_scene_data(py::module_& module) {
  // `root` is a Python reference stored inside a C++ record, which the cycle collector cannot find
  // by itself, so it is named here.
  binding_kit::class_<PySceneData> cls(module, "SceneData", kClassDoc, binding_kit::gc_members<&PySceneData::root>());
  // Without `batch` the data holds one world; None is not a batch.
  cls.def(py::init(&make_scene_data), py::arg("model"), py::arg("batch") = py::tuple());
  low::add_scene_data_low(cls);
  cls.def_property_readonly("shape", &shape_tuple, "tuple[int, ...]: () for one world, (n,) for n worlds.");
  cls.def_property_readonly(
      "ndim", [](const PySceneData& data) { return data.batched() ? 1 : 0; },
      "int: 0 for one world, 1 for a batch.");
  // An int, a bool mask (any array-like of bools) or a DisjointIndices.
  const auto get = [](py::handle self,
                      binding_kit::TypedArgument<"int | numpy.typing.ArrayLike | DisjointIndices"> index) {
    // `self` arrives as a handle because the Python object itself is needed as the root. It is
    // stored only if the view has none yet, so in d[mask][0] the last view refers to d and not to
    // the temporary d[mask].
    PySceneData view = self.cast<const PySceneData&>().get(index);
    if (!view.root) view.root = py::reinterpret_borrow<py::object>(self);
    return view;
  };
  cls.def("get", get, py::arg("index"),
          "get($self, index)\nThe view of the worlds that an int or a bool mask selects.");
  cls.def("__getitem__", get);
  // The item shape is one row, so 3 worlds with 7 positions give an array of shape (3, 7) and a
  // single world gives (7,).
  cls.def_property_readonly(
      "dof_pos",
      [](const PySceneData& data) { return data.build_array({data.num_dof_pos}, read_dof_pos); },
      "numpy.ndarray[float32]: (*shape, num_dof_pos), the DoF positions of each world.\n"
      "A new copy on every read: writing into it (d.dof_pos[2] = 9) changes no world. Write\n"
      "with set_dof_pos(values, model), values the whole array or one row for all worlds.");
  cls.def_property_readonly(
      "dof_vel",
      [](const PySceneData& data) { return data.build_array({data.num_dof_vel}, read_dof_vel); },
      "numpy.ndarray[float32]: (*shape, num_dof_vel), the DoF velocities of each world.\n"
      "A new copy on every read: writing into it changes no world. Write with\n"
      "set_dof_vel(values), values the whole array or one row for all worlds.");
  // A property with a deleter of its own, so that deleting it says what Python's
  // read-write properties used to say.
  pybind11::cpp_function fget = binding_kit::function(
      [](const PySceneData& data) { return data.build_array({data.num_actuators}, read_actuator_ctrls); });
  pybind11::cpp_function fset =
      binding_kit::function([](const PySceneData& data, py::handle value) { set_actuator_ctrls(data, value); });
  // Raises for any object without looking at it, so `del d.actuator_ctrls` fails and changes
  // nothing.
  pybind11::cpp_function fdel = binding_kit::function([](py::handle) {
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    throw py::error_already_set();
  });
  // The builtin `property` takes getter, setter, deleter and doc by position, so this order must
  // be kept.
  cls.attr("actuator_ctrls") = py::module_::import("builtins").attr("property")(
      fget, fset, fdel,
      "numpy.ndarray[float32]: (*shape, num_actuators), the controls of each world.\n"
      "A new copy on every read: d.actuator_ctrls[:, 0] = 0.7 changes no world. Assign the\n"
      "whole array instead (c = d.actuator_ctrls; c[:, 0] = 0.7; d.actuator_ctrls = c), of\n"
      "shape (*shape, num_actuators) or (num_actuators,) for every world.");
  cls.def("set_dof_pos", &set_dof_pos, py::arg("dof_pos"), py::arg("model"),
          "set_dof_pos($self, dof_pos, model)\nWrites DoF positions: one row per world or one row for all.\n"
          "Every row is validated (unit quaternions, finite values) before any world is written.\n\n"
          "Args:\n    dof_pos (ArrayLike): (*shape, num_dof_pos), or (num_dof_pos,) for every world.\n"
          "    model (SceneModel): the model the data was made from.");
  cls.def("set_dof_vel", &set_dof_vel, py::arg("dof_vel"),
          "set_dof_vel($self, dof_vel)\nWrites DoF velocities: one row per world or one row for all.\n\n"
          "Args:\n    dof_vel (ArrayLike): (*shape, num_dof_vel), or (num_dof_vel,) for every world.");
  // Both arrays default to None, so reset(model) takes the plain copy path.
  cls.def("reset", &reset, py::arg("model"), py::arg("dof_pos") = py::none(), py::arg("dof_vel") = py::none(),
          py::arg("forward_kinematic") = false,
          "reset($self, model, dof_pos=None, dof_vel=None, forward_kinematic=False)\n"
          "Restores the initial state of every selected world, optionally with given DoF positions and\n"
          "velocities (both or neither), then runs forward kinematics when forward_kinematic is True.\n"
          "In a process forked while another thread stepped these worlds, a reset of every world of the\n"
          "batch makes them usable again.\n\n"
          "Args:\n    model (SceneModel): the model the data was made from.\n"
          "    dof_pos (ArrayLike, optional): the DoF positions, shaped as for set_dof_pos.\n"
          "    dof_vel (ArrayLike, optional): the DoF velocities, shaped as for set_dof_vel.\n"
          "    forward_kinematic (bool): whether to update the link poses afterwards.");
}

}  // namespace tarvensim_python::data
