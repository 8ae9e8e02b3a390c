// The Python class `Joint`: constants of one hinge, slide or ball joint, its
// coordinates in each world, and per-world armature and friction-loss overrides.

#include "elements/joint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/array_argument.hpp"
#include "binding_kit/finite_values.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "elements/world_kinematics.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/apparent/joint_labels.hpp"
#include "tarvensim_hl/model/joint/joint_view.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::model::constraint::JointFrictionLosses;
using tarvensim_core::model::joint::JointArmatures;
using tarvensim_hl::model::apparent::ApparentJoint;
using velkora_scene_descriptor::multibody::joint::JointType;

const tarvensim_core::model::Model& model_of(const PyJoint& joint) { return scene_model_of(joint.model).model(); }

// Gives a reference into the model's store, not a copy, so it must not outlive the model. The
// index here is the joint's place among the apparent joints, which is not the index used by the
// low-level tables.
const ApparentJoint& record_of(const PyJoint& joint) {
  return model_of(joint).store().get<tarvensim_hl::model::apparent::ApparentModel>().joints.at(joint.index);
}

// A ball joint has a quaternion (x, y, z, w) as position but three velocity components. The two
// counts differ, so positions and velocities need separate counts and separate start offsets
// throughout.
std::size_t num_pos(const ApparentJoint& record) { return record.joint.type_ == JointType::Ball ? 4 : 1; }
std::size_t num_vel(const ApparentJoint& record) { return record.joint.type_ == JointType::Ball ? 3 : 1; }

// Translates the joint's index into its place in the low-level joint tables. Some joints have no
// such place; for them this faults, and so does everything that goes through it, such as the
// coordinate access and the override getters.
std::size_t low_index(const PyJoint& joint) {
  const auto& record = record_of(joint);
  if (!record.low_joint) tarven_utils::fault(fmt::format("joint {} has no coordinates", joint.index));
  return static_cast<std::size_t>(*record.low_joint);
}

// The low-level record carries the start offsets of the joint's positions and velocities;
// `low_index` faults first for a joint that has none.
const tarvensim_core::model::joint::LowJoint& low_joint_of(const PyJoint& joint) {
  return model_of(joint).store().get<tarvensim_core::model::scene::LowPhyScene>().joints.joints.at(low_index(joint));
}

/// "joint 'knee'", or "unnamed joint of body 'arm'" for a joint without a name.
std::string joint_label(const PyJoint& joint) {
  const auto& apparent = model_of(joint).store().get<tarvensim_hl::model::apparent::ApparentModel>();
  return tarvensim_hl::model::apparent::joint_label(apparent, joint.index);
}

/// The table of kind T in force for a world: its own copy after an override, else the model's.
template <class T>
const T& table_in_force(const tarvensim_core::model::Model& model, const InstanceState& world) {
  if (const T* own = world.try_get<T>()) return *own;
  return model.store().get<T>();
}

/// The unit-quaternion test of the body setters, |‖q‖ − 1| < 1e-6 (zero and NaN
/// fail), for every row of a ball joint's positions.
void check_ball_rows(const PyJoint& joint, std::span<const float> values) {
  // Walks the flat array four floats at a time, one quaternion per world. The caller has checked
  // the shape by then, so no partial row is left at the end.
  for (std::size_t i = 0; i + 4 <= values.size(); i += 4) {
    const auto q = values.subspan(i, 4);
    const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as a negated "less than" because a comparison with NaN is false: a NaN norm makes
    // the condition true and is refused, where a plain "greater or equal" would let it pass. A
    // norm of 1.001 is off by 0.001 and is refused too.
    if (!(std::abs(norm - 1.0f) < 1e-6f)) {
      throw_value_error(fmt::format("The quaternion of {} is invalid. [{}]: give a unit quaternion (x, y, z, w)",
                                    joint_label(joint), fmt::join(q, ", ")));
    }
  }
}

/// A hinge's or slide's positions must be finite: NaN or infinity spreads through the step.
void check_finite_positions(const PyJoint& joint, std::span<const float> values) {
  // Stops at the first bad value, and that is the one shown in the message.
  const auto bad = std::ranges::find_if(values, [](float x) { return !std::isfinite(x); });
  if (bad != values.end()) {
    throw_value_error(
        fmt::format("The position of {} is not finite ({}): give a finite value", joint_label(joint), *bad));
  }
}

// Serves both positions and velocities; the flag picks the count, the start offset and the source
// vector together, and these three must agree. Offsets are looked up once before the worlds are
// visited, since they belong to the model and are the same in each world.
binding_kit::Float32Array get_coordinates(const PyJoint& joint, binding_kit::SceneDataArg data, bool positions) {
  const auto& scene_data = data_argument(data, scene_model_of(joint.model));
  const auto& record = record_of(joint);
  const std::size_t n = positions ? num_pos(record) : num_vel(record);
  const auto& low = low_joint_of(joint);
  const std::size_t start = positions ? low.dof_pos_start : low.dof_vel_start;
  return scene_data.build_array({n}, [&](std::span<float> chunk, const InstanceState& world) {
    const auto& dofs = world.get<DofKinematics>();
    const std::vector<float>& source = positions ? dofs.dof_pos : dofs.dof_vel;
    // Copies the joint's own slice out of the world's full coordinate vector: with start 7 and a
    // ball joint's n = 4 these are elements 7 to 10.
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(start), n, chunk.begin());
  });
}

// Runs in a fixed order: convert the value, check its shape, check its numbers, then write. A
// refused value therefore throws while the worlds are still unchanged.
void set_coordinates(const PyJoint& joint, binding_kit::SceneDataArg data, py::handle value, bool positions) {
  const auto& scene_data = data_argument(data, scene_model_of(joint.model));
  const char* name = positions ? "position" : "velocity";
  const binding_kit::HeldArray values = binding_kit::float32_argument(value, name);
  const auto& record = record_of(joint);
  const std::size_t n = positions ? num_pos(record) : num_vel(record);
  const std::vector<std::size_t> batch = scene_data.shape();
  // A hinge or slide joint also takes one float per world, shape data.shape.
  const bool plain_floats = n == 1 && static_cast<std::size_t>(values.ndim()) == batch.size();
  const std::vector<std::size_t> item = plain_floats ? std::vector<std::size_t>{} : std::vector<std::size_t>{n};
  const bool per_world = binding_kit::check_shape(values, name, batch, item, binding_kit::Broadcast::PerWorldOnly);
  const auto& low = low_joint_of(joint);
  const std::size_t start = positions ? low.dof_pos_start : low.dof_vel_start;
  // Every row is checked before any world is written.
  if (positions && record.joint.type_ == JointType::Ball) check_ball_rows(joint, span_of(values));
  // Ball joints need no separate finiteness test, because the norm of a quaternion holding NaN or
  // infinity already fails the unit test.
  if (positions && record.joint.type_ != JointType::Ball) check_finite_positions(joint, span_of(values));
  // Velocities have no length to keep, so being finite is the only demand, for ball joints as
  // well.
  if (!positions) binding_kit::require_finite_values(values, name);
  scene_data.write_rows(span_of(values), n, per_world, [&](InstanceState& world, std::span<const float> row) {
    auto& dofs = kinematics_mut(world);
    std::vector<float>& target = positions ? dofs.dof_pos : dofs.dof_vel;
    // Only the elements from start to start + n change; the other joints' coordinates in this
    // world stay as they are. Nothing here recomputes link poses.
    std::copy(row.begin(), row.end(), target.begin() + static_cast<std::ptrdiff_t>(start));
  });
}

// Reads one number per world from the table of kind T, where `entries` picks the vector inside
// that table. A world without its own table yields the model's value, so the result does not tell
// whether an override was set.
template <class T, class Entries>
binding_kit::Float32Array get_override(const PyJoint& joint, binding_kit::SceneDataArg data, Entries entries) {
  const auto& scene_data = data_argument(data, scene_model_of(joint.model));
  const auto& model = model_of(joint);
  const std::size_t low = low_index(joint);
  // The empty item shape means a single float per world, so each chunk has exactly one element to
  // fill.
  return scene_data.build_array({}, [&](std::span<float> chunk, const InstanceState& world) {
    chunk[0] = entries(table_in_force<T>(model, world)).at(low);
  });
}

// Shared by both override setters: it handles shape and batching, and `apply` names the one setter
// to call. The numbers are not checked here, unlike in `set_coordinates`; each world's raw value
// is handed on to the joint view.
template <class Apply>
void set_override(const PyJoint& joint, binding_kit::SceneDataArg data, py::handle value, const char* name,
                  Apply apply) {
  const auto& scene_data = data_argument(data, scene_model_of(joint.model));
  // With an empty item shape a value is either one scalar for all worlds or an array of the batch
  // shape; `per_world` records which of the two came in and tells the write loop how to step
  // through it.
  const binding_kit::ArrayArgument values = world_array(scene_data, value, name, {}, binding_kit::Broadcast::OneForAll);
  const auto& model = model_of(joint);
  const auto& record = record_of(joint);
  scene_data.write_rows(values.values(), 1, values.per_world, [&](InstanceState& world, std::span<const float> row) {
    apply(tarvensim_hl::model::joint::JointView{model, record}, world, row[0]);
  });
}

}  // namespace

// The Python object stores just a model and an index. The properties below look the rest up in the
// model on each read, so a new one should do the same through `record_of` or `low_joint_of`.
void add_joint(py::module_& module) {
  binding_kit::class_<PyJoint> cls(module, "Joint",
                                   "The Joint object represents a hinge, slide or ball joint of the scene.\n\n"
                                   "It gives the joint's constants and reads and writes its coordinates and its\n"
                                   "per-world armature and friction-loss overrides.",
                                   binding_kit::gc_members<&PyJoint::model>());
  // The accessors trust the pair of model and index, so Python code is kept from putting one
  // together itself.
  refuse_construction(cls, "Joint");
  cls.def_readonly("model", &PyJoint::model, "SceneModel: The scene model this joint belongs to.");
  cls.def_readonly("index", &PyJoint::index, "int: The index of the joint in :func:`tarvensim.SceneModel.joints`.");
  cls.def_property_readonly(
      "name", [](const PyJoint& joint) { return record_of(joint).joint.name; },
      "Optional[str]: The joint's name, or None.");
  cls.def_property_readonly(
      "link_index", [](const PyJoint& joint) { return static_cast<std::size_t>(record_of(joint).link); },
      "int: The index of the link the joint moves.");
  // Takes the handle from the model's own list at the index that `link_index` reports, so the two
  // properties agree.
  cls.def_property_readonly(
      "link",
      [](const PyJoint& joint) -> py::object {
        return model::link_handles(joint.model).at(static_cast<std::size_t>(record_of(joint).link));
      },
      "Link: The link the joint moves.");
  cls.def_property_readonly(
      "num_dof_pos", [](const PyJoint& joint) { return num_pos(record_of(joint)); },
      "int: The number of position coordinates: 4 for a ball joint, else 1.");
  cls.def_property_readonly(
      "num_dof_vel", [](const PyJoint& joint) { return num_vel(record_of(joint)); },
      "int: The number of velocity coordinates: 3 for a ball joint, else 1.");
  // Not interchangeable with `dof_vel_index`, since a ball joint takes up 4 positions but only 3
  // velocities. Both properties fault for a joint without coordinates.
  cls.def_property_readonly(
      "dof_pos_index", [](const PyJoint& joint) { return static_cast<std::size_t>(low_joint_of(joint).dof_pos_start); },
      "int: The start of the joint's positions in SceneData.dof_pos.");
  cls.def_property_readonly(
      "dof_vel_index", [](const PyJoint& joint) { return static_cast<std::size_t>(low_joint_of(joint).dof_vel_start); },
      "int: The start of the joint's velocities in SceneData.dof_vel.");
  cls.def_property_readonly(
      "range",
      [](const PyJoint& joint) {
        // The limits come from the joint's record and not from the low-level tables, so they can
        // be read even for a joint without coordinates.
        const auto& limit = record_of(joint).joint.pos_limit;
        py::array_t<float> range({std::size_t{1}, std::size_t{2}});
        range.mutable_at(0, 0) = limit.lower;
        range.mutable_at(0, 1) = limit.upper;
        return range;
      },
      "NDArray[float]: [[lower, upper]], shape (1, 2); an unlimited joint gives [[-inf, inf]].\n"
      "A new copy on every read: writing into it changes no limit.");
  cls.def_property_readonly(
      "axis",
      [](const PyJoint& joint) {
        const Eigen::Vector3f axis = record_of(joint).joint.axis;
        const float norm = axis.norm();
        py::array_t<float> result(std::size_t{3});
        // Scales to unit length, so an axis stored as (0, 0, 2) reads (0, 0, 1). A zero axis is
        // returned as it is, because dividing by its norm would give NaN.
        for (py::ssize_t i = 0; i < 3; ++i) result.mutable_at(i) = norm > 0.0f ? axis[i] / norm : axis[i];
        return result;
      },
      "NDArray[float]: The unit motion axis (x, y, z) in the moved link's frame.\n"
      "A new copy on every read: writing into it turns nothing.");
  // Read from the joint's record, so this needs no low-level index, while `frictionloss` does and
  // faults for a joint without coordinates.
  cls.def_property_readonly(
      "armature", [](const PyJoint& joint) { return record_of(joint).joint.armature; },
      "float: The joint's armature; per-world overrides do not change it.");
  cls.def_property_readonly(
      "frictionloss",
      [](const PyJoint& joint) {
        // Goes straight to the model's table and not through `table_in_force`, which is what keeps
        // a world's override out of the result.
        return model_of(joint).store().get<JointFrictionLosses>().friction_losses.at(low_index(joint));
      },
      "float: The joint's friction loss; per-world overrides do not change it.");

  cls.def(
      "get_dof_pos",
      [](const PyJoint& joint, binding_kit::SceneDataArg data) { return get_coordinates(joint, data, true); },
      py::arg("data"), "get_dof_pos($self, data)\nfloat32 (*data.shape, num_dof_pos): the joint's positions.");
  cls.def(
      "get_dof_vel",
      [](const PyJoint& joint, binding_kit::SceneDataArg data) { return get_coordinates(joint, data, false); },
      py::arg("data"), "get_dof_vel($self, data)\nfloat32 (*data.shape, num_dof_vel): the joint's velocities.");
  cls.def(
      "set_dof_pos",
      [](const PyJoint& joint, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg position) {
        // The final flag selects positions; with it come the unit test for a ball joint and the
        // finiteness test for the others.
        set_coordinates(joint, data, position, true);
      },
      py::arg("data"), py::arg("position"),
      "set_dof_pos($self, data, position)\nWrites num_dof_pos values per world (a ball joint's quaternion\n"
      "x, y, z, w must have unit length: ValueError otherwise); link poses follow at the next forward kinematics.");
  cls.def(
      "set_dof_vel",
      [](const PyJoint& joint, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg velocity) {
        // With the flag false the value goes to the velocities, where a ball joint takes 3 numbers
        // and not the 4 of its position.
        set_coordinates(joint, data, velocity, false);
      },
      py::arg("data"), py::arg("velocity"), "set_dof_vel($self, data, velocity)\nWrites num_dof_vel values per world.");
  cls.def(
      "get_armature_override",
      [](const PyJoint& joint, binding_kit::SceneDataArg data) {
        // The return type is spelled out as a reference; a plain lambda would return the vector by
        // value and copy the whole table for every world read.
        return get_override<JointArmatures>(joint, data, [](const JointArmatures& t) -> const std::vector<float>& { return t.armatures; });
      },
      py::arg("data"), "get_armature_override($self, data)\nfloat32 (*data.shape,): the armature in force per world.");
  cls.def(
      "set_armature_override",
      [](const PyJoint& joint, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg armature) {
        set_override(joint, data, armature, "armature",
                     [](const tarvensim_hl::model::joint::JointView& view, InstanceState& world, float v) {
                       // The joint view decides whether the value is taken, one world at a time,
                       // so a refused value in one row does not stop the others.
                       view.set_armature_override(world, v);
                     });
      },
      py::arg("data"), py::arg("armature"),
      "set_armature_override($self, data, armature)\nOne value for every world or one per world; NaN, infinite\n"
      "and negative values leave that world unchanged.");
  cls.def(
      "get_frictionloss_override",
      [](const PyJoint& joint, binding_kit::SceneDataArg data) {
        return get_override<JointFrictionLosses>(joint, data,
                                                 [](const JointFrictionLosses& t) -> const std::vector<float>& {
                                                   // A reference again, for the same reason as with the
                                                   // armatures: only one element of the table is needed
                                                   // per world.
                                                   return t.friction_losses;
                                                 });
      },
      py::arg("data"),
      "get_frictionloss_override($self, data)\nfloat32 (*data.shape,): the friction loss in force per world.");
  cls.def(
      "set_frictionloss_override",
      [](const PyJoint& joint, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg frictionloss) {
        set_override(joint, data, frictionloss, "frictionloss",
                     [](const tarvensim_hl::model::joint::JointView& view, InstanceState& world, float v) {
                       // Differs from the armature setter only in this call; shape, batching and
                       // the loop over the worlds are those of `set_override`.
                       view.set_frictionloss_override(world, v);
                     });
      },
      py::arg("data"), py::arg("frictionloss"),
      "set_frictionloss_override($self, data, frictionloss)\nOne value for every world or one per world; NaN,\n"
      "infinite and negative values leave that world unchanged.");
}

}  // namespace tarvensim_python::elements
