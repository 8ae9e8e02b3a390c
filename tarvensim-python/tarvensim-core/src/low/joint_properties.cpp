#include <algorithm>

#include "low/conversions.hpp"
#include "low/model_properties.hpp"
#include "low/records.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

using tarvensim_core::model::scene::LowPhyScene;

// One Python value per joint, `value(joint)` giving it.
template <class Value>
py::list per_joint(const PyLowSceneModel& low, Value value) {
  py::list out;
  for (const auto& joint : scene_of(low).joints) out.append(value(joint));
  return out;
}

py::list dof_force_dampings(const PyLowSceneModel& low) {
  const LowPhyScene& scene = scene_of(low);
  py::list out;
  const std::size_t n = std::min(scene.joints.size(), scene.joint_force_dampings.size());
  for (std::size_t j = 0; j < n; ++j) {
    for (std::uint64_t dof = 0; dof < scene.joints[j].vel_count(); ++dof) out.append(scene.joint_force_dampings[j]);
  }
  return out;
}

// One entry per velocity DoF of every joint whose friction loss is above 0.
py::list friction_losses(const PyLowSceneModel& low) {
  const LowPhyScene& scene = scene_of(low);
  const auto& losses =
      compiled_model(low).store().get<tarvensim_core::model::constraint::JointFrictionLosses>().friction_losses;
  py::list out;
  const std::size_t n = std::min(scene.joints.size(), losses.size());
  for (std::size_t j = 0; j < n; ++j) {
    if (!(losses[j] > 0.0f)) continue;
    const auto& joint = scene.joints[j];
    for (std::uint64_t dof = 0; dof < joint.vel_count(); ++dof) {
      out.append(make_record<FrictionLossRecord>(py::int_(joint.dof_vel_start + dof), py::float_(losses[j]),
                                                 py::float_(joint.friction_damping),
                                                 py::float_(joint.friction_impedance)));
    }
  }
  return out;
}

}  // namespace

void add_joint_properties(LowSceneModelClass& cls) {
  using Joint = tarvensim_core::model::joint::LowJoint;
  cls.def_property_readonly(
      "joint_types",
      [](const PyLowSceneModel& self) {
        std::string bytes;
        for (const Joint& joint : scene_of(self).joints) bytes.push_back(static_cast<char>(joint.kind));
        return py::bytes(bytes);
      },
      "bytes: One byte per joint: 0 hinge, 1 slide, 2 spherical, 3 three-DoF translation.");
  cls.def_property_readonly(
      "joint_axes",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const Joint& joint : scene_of(self).joints) {
          for (float value : joint.axis) out.append(value);
        }
        return out;
      },
      "List[float]: The axis x, y, z of each joint, joint after joint.");
  cls.def_property_readonly(
      "joint_dof_pos_indices",
      [](const PyLowSceneModel& self) {
        return per_joint(self, [](const Joint& j) { return py::int_(static_cast<std::uint32_t>(j.dof_pos_start)); });
      },
      "List[int]: The first index of each joint in the DoF position array.");
  cls.def_property_readonly(
      "joint_dof_vel_indices",
      [](const PyLowSceneModel& self) {
        return per_joint(self, [](const Joint& j) { return py::int_(static_cast<std::uint32_t>(j.dof_vel_start)); });
      },
      "List[int]: The first index of each joint in the DoF velocity array.");
  cls.def_property_readonly(
      "joint_force_dampings", [](const PyLowSceneModel& self) { return float_list(scene_of(self).joint_force_dampings); },
      "List[float]: The force damping coefficient of each joint.");
  cls.def_property_readonly("dof_force_dampings", &dof_force_dampings,
                            "List[float]: The force damping coefficient of each DoF.\n\n"
                            "For each joint, the joint's force damping coefficient is repeated for each DoF\n"
                            "that belongs to that joint.");
  cls.def_property_readonly(
      "dof_acc_dampings", [](const PyLowSceneModel& self) { return float_list(scene_of(self).dof_acc_dampings); },
      "List[float]: Return all DoF acceleration dampings.");
  cls.def_property_readonly(
      "joint_armatures",
      [](const PyLowSceneModel& self) {
        return float_list(compiled_model(self).store().get<tarvensim_core::model::joint::JointArmatures>().armatures);
      },
      "List[float]: The armature value for each joint.");
  cls.def_property_readonly(
      "dof_springs",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& spring : scene_of(self).dof_springs) {
          out.append(make_record<DofSpringRecord>(py::int_(spring.dof_pos_index), py::int_(spring.dof_vel_index),
                                                  py::float_(spring.target_pos), py::float_(spring.stiffness),
                                                  py::bool_(spring.acceleration_mode)));
        }
        return out;
      },
      "List[DofSpring]: Return all DoF spring constraints.");
  cls.def_property_readonly(
      "dof_limits",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& limit : scene_of(self).dof_constraints.dof_limits) {
          out.append(make_record<DofLimitRecord>(py::int_(limit.dof_pos_index), py::int_(limit.dof_vel_index),
                                                 py::float_(limit.lower), py::float_(limit.upper),
                                                 force_desc(limit.force)));
        }
        return out;
      },
      "List[DofLimit]: Return all DoF position limits.");
  cls.def_property_readonly(
      "spherical_limits",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& limit : scene_of(self).dof_constraints.spherical_limits) {
          out.append(make_record<SphericalLimitRecord>(py::int_(limit.dof_pos_index), py::int_(limit.dof_vel_index),
                                                       py::float_(limit.limit), force_desc(limit.force)));
        }
        return out;
      },
      "List[SphericalLimit]: Return all spherical angle limits.");
  cls.def_property_readonly("friction_losses", &friction_losses,
                            "List[FrictionLoss]: Return the friction loss for each DoF.");
}

}  // namespace tarvensim_python::low
