/*
 * Serves the model-wide numpy tables and index lists of `SceneModel`, and the two methods that
 * read and write a world's gravity. The table getters need no scene data: they read records from
 * the model's store, and the limits pass through `bounds_array`, the DoF lists through
 * `per_joint`. The joint tables walk one joint list in the same order, so column i of
 * `joint_limits` and entry i of a DoF list describe the same joint. The gravity methods work on
 * the worlds of a scene data and first check that it belongs to this model.
 */
#include "model/model_tables.hpp"

#include <array>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/array_checks.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_core/model/options/gravity_override.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using tarvensim_core::data::InstanceState;
using velkora_scene_descriptor::multibody::joint::JointType;
using velkora_scene_descriptor::physics::Range;

// Fills both bounds of an actuator that has no control range.
constexpr float kInf = std::numeric_limits<float>::infinity();

const auto& apparent_joints(const PySceneModel& model) {
  return model.model().store().get<tarvensim_hl::model::apparent::ApparentModel>().joints;
}

/// A (2, n) array: row 0 the lower bounds, row 1 the upper bounds.
py::array_t<float> bounds_array(const std::vector<Range>& ranges) {
  // The new array's memory is not initialised, so the loop has to write both cells of each column.
  // Ranges {-1, 1} and {0, 2} give [[-1, 0], [1, 2]]; no ranges give shape (2, 0).
  py::array_t<float> array({std::size_t{2}, ranges.size()});
  // The number of dimensions is checked once here and element access is then unchecked, so i must
  // stay below the column count, which is ranges.size().
  auto view = array.mutable_unchecked<2>();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    view(0, static_cast<py::ssize_t>(i)) = ranges[i].lower;
    view(1, static_cast<py::ssize_t>(i)) = ranges[i].upper;
  }
  return array;
}

/// Per joint, a value taken from its type, or from its DoF record.
template <class Of>
std::vector<std::size_t> per_joint(const PySceneModel& model, Of of) {
  // Fetched once, outside the loop. Functions that need only the joint's type ignore it.
  const auto& scene = model.model().store().get<tarvensim_core::model::scene::LowPhyScene>();
  std::vector<std::size_t> values;
  for (const auto& joint : apparent_joints(model)) values.push_back(of(joint, scene));
  return values;
}

/// The DoF record of a joint that has one in the multibody engine.
const tarvensim_core::model::joint::LowJoint& low_joint_of(
    const tarvensim_hl::model::apparent::ApparentJoint& joint, const tarvensim_core::model::scene::LowPhyScene& scene) {
  // The test for an empty index comes first, so the dereference beside it happens only when there
  // is a value. An index equal to the number of records is refused too, since the last valid one
  // is one less.
  if (!joint.low_joint || *joint.low_joint >= scene.joints.joints.size()) {
    tarven_utils::fault(fmt::format("joint on link {} has no degree-of-freedom record", joint.link));
  }
  return scene.joints.joints[*joint.low_joint];
}

// `chunk` must have room for three floats; the getter below asks for items of shape {3}. The
// result depends on both the model's options and the world's state, so it can differ from world to
// world.
void write_gravity(std::span<float> chunk, const InstanceState& world, const tarvensim_core::model::options::Options& options) {
  const Eigen::Vector3f g = tarvensim_core::model::options::effective_gravity(options, world);
  std::copy(g.data(), g.data() + 3, chunk.begin());
}

}  // namespace

// Each property computes its result anew on every read, so a loop does better to keep the result
// than to read the property again.
void add_model_tables(binding_kit::class_<PySceneModel>& cls) {
  cls.def_property_readonly(
      "joint_limits",
      [](const PySceneModel& model) {
        std::vector<Range> ranges;
        // The limit is copied as stored. No infinity is filled in here, unlike for actuators
        // below, so the joint's own record has to carry it.
        for (const auto& joint : apparent_joints(model)) ranges.push_back(joint.joint.pos_limit);
        return bounds_array(ranges);
      },
      "numpy.ndarray[float32]: (2, num_joints), the lower and upper position limit of each joint;\n"
      "-inf and inf for a joint without limits. A new copy on every read: writing into it\n"
      "changes no limit.");
  cls.def_property_readonly(
      "actuator_ctrl_limits",
      [](const PySceneModel& model) {
        std::vector<Range> ranges;
        const auto& actuators = model.model().store().get<tarvensim_actuator::apparent::ApparentActuatorSet>();
        // An actuator without a range still gets a column, so column i stays actuator i.
        for (const auto& actuator : actuators.actuators) ranges.push_back(actuator.ctrlrange.value_or(Range{-kInf, kInf}));
        return bounds_array(ranges);
      },
      "numpy.ndarray[float32]: (2, num_actuators), the lower and upper control of each actuator;\n"
      "-inf and inf for an actuator whose control is not limited. A new copy on every read:\n"
      "writing into it changes no limit.");
  cls.def_property_readonly(
      "joint_dof_pos_nums",
      [](const PySceneModel& model) {
        // A ball joint between two joints of other types gives [1, 4, 1]; the velocity list gives
        // [1, 3, 1] for the same joints.
        return per_joint(model, [](const auto& j, const auto&) { return j.joint.type_ == JointType::Ball ? 4 : 1; });
      },
      "List[int]: The number of DoF positions of each joint: 4 for a ball joint, else 1.");
  cls.def_property_readonly(
      "joint_dof_vel_nums",
      [](const PySceneModel& model) {
        return per_joint(model, [](const auto& j, const auto&) { return j.joint.type_ == JointType::Ball ? 3 : 1; });
      },
      "List[int]: The number of DoF velocities of each joint: 3 for a ball joint, else 1.");
  cls.def_property_readonly(
      "joint_dof_pos_indices",
      [](const PySceneModel& model) {
        // Read from the DoF record rather than summed from `joint_dof_pos_nums`: floating bases
        // have coordinates in the vector too, but are not in the joint list.
        return per_joint(model, [](const auto& j, const auto& s) { return low_joint_of(j, s).dof_pos_start; });
      },
      "List[int]: Where each joint's positions start in a world's DoF position vector.");
  cls.def_property_readonly(
      "joint_dof_vel_indices",
      [](const PySceneModel& model) {
        return per_joint(model, [](const auto& j, const auto& s) { return low_joint_of(j, s).dof_vel_start; });
      },
      "List[int]: Where each joint's velocities start in a world's DoF velocity vector.");
}

void add_gravity_override(binding_kit::class_<PySceneModel>& cls) {
  cls.def(
      "get_gravity_override",
      [](const PySceneModel& model, binding_kit::SceneDataArg data) {
        const auto& scene_data = binding_kit::extract_instance<data::PySceneData>(data, "data");
        // Comes before any world is read, because the options of this model say nothing about the
        // worlds of another.
        require_same_model(model, scene_data.model_uid);
        const auto& options = model.model().store().get<tarvensim_core::model::options::Options>();
        // `options` is captured by reference, so this function must not be kept beyond the call.
        return scene_data.build_array(
            {3}, [&options](std::span<float> chunk, const InstanceState& world) { write_gravity(chunk, world, options); });
      },
      py::arg("data"),
      "get_gravity_override($self, data)\nfloat32 (*data.shape, 3): the gravity the next step of each world uses.");
  cls.def(
      "set_gravity_override",
      [](const PySceneModel& model, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg gravity) {
        const auto& scene_data = binding_kit::extract_instance<data::PySceneData>(data, "data");
        require_same_model(model, scene_data.model_uid);
        const std::array<std::size_t, 1> item{3};
        const binding_kit::ArrayArgument values = binding_kit::array_argument(
            gravity, "gravity", scene_data.shape(), item, binding_kit::Broadcast::OneForAll);
        // The 3 is the row width in floats, matching `item` above, so g[0] to g[2] exist for each
        // world. `per_world` tells one row for all from one row per world.
        scene_data.write_rows(values.values(), 3, values.per_world,
                              [](InstanceState& world, std::span<const float> g) {
                                tarvensim_core::model::options::set_gravity_override(world, {g[0], g[1], g[2]});
                              });
      },
      py::arg("data"), py::arg("gravity"),
      "set_gravity_override($self, data, gravity)\n"
      "Gives each world its own gravity: one vector (3,) for all or one row (n, 3) per world. A world\n"
      "whose vector has a non-finite component keeps its previous gravity.");
}

}  // namespace tarvensim_python::model
