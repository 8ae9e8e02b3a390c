#include <array>

#include "low/conversions.hpp"
#include "low/model_properties.hpp"
#include "low/records.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/model/subtree/subtree_model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

using tarvensim_core::model::scene::LowPhyScene;

// Mass, h = m·c, then the inertia about the centre of mass by the parallel-axis
// theorem: I_c = J − m (|c|² 1 − c cᵀ), J being the inertia about the link origin.
void append_inertia(py::list& out, const velkora_math::spatial::spatial_inertia::RigidBodyInertia& inertia) {
  const Eigen::Vector3f c = inertia.center_of_mass();
  const float m = inertia.mass;
  const auto& j = inertia.inertia;
  const float cc = c.squaredNorm();
  const std::array<float, 10> values{
      m,
      inertia.first_moment.x(),
      inertia.first_moment.y(),
      inertia.first_moment.z(),
      j.xx - m * (cc - c.x() * c.x()),
      j.yy - m * (cc - c.y() * c.y()),
      j.zz - m * (cc - c.z() * c.z()),
      j.xy + m * c.x() * c.y(),
      j.xz + m * c.x() * c.z(),
      j.yz + m * c.y() * c.z(),
  };
  for (float value : values) out.append(value);
}

// [translation, quaternion] of a pose held as a transform whose stored rotation
// maps parent to child coordinates (the pose's rotation is its transpose).
py::list pose_list(const velkora_math::spatial::transform::PluckerTransform& transform) {
  const std::array<float, 4> q = quaternion_of(transform.rotation.transpose());
  const Eigen::Vector3f& t = transform.translation;
  return float_list(std::array<float, 7>{t.x(), t.y(), t.z(), q[0], q[1], q[2], q[3]});
}

py::object link_lower(const tarvensim_hl::model::link::LowLinkMap& map) {
  constexpr std::array<float, 7> kIdentity{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  if (map.kind == tarvensim_hl::model::link::LowLinkKind::Mocap) {
    return make_record<LinkLowerRecord>(py::str("mocap"), py::int_(map.first), py::int_(1), float_list(kIdentity));
  }
  return make_record<LinkLowerRecord>(py::str("link"), py::int_(map.first), py::int_(map.count),
                                      map.offset ? pose_list(*map.offset) : float_list(kIdentity));
}

}  // namespace

void add_link_properties(LowSceneModelClass& cls) {
  cls.def_property_readonly(
      "link_is_virtual",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& link : scene_of(self).links) out.append(py::bool_(link.is_virtual));
        return out;
      },
      "List[bool]: Indicates whether each link is virtual.");
  cls.def_property_readonly(
      "link_parent_indices",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& link : scene_of(self).links) {
          out.append(link.parent ? py::int_(*link.parent) : py::int_(-1));
        }
        return out;
      },
      "List[int]: The parent link index of each link.\n\nIf a link has no parent, the value is -1.");
  cls.def_property_readonly(
      "link_joint_indices",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& link : scene_of(self).links) {
          const bool fixed = link.joint == tarvensim_core::model::kAbsentIndex || out.empty();
          out.append(fixed ? py::int_(-1) : py::int_(static_cast<std::int32_t>(link.joint)));
        }
        return out;
      },
      "List[int]: The joint index of each link.\n\nIf a link is fixed, the value is -1.");
  cls.def_property_readonly(
      "link_joint_translations",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& link : scene_of(self).links) {
          for (float value : link.joint_frame.translation) out.append(value);
        }
        return out;
      },
      "List[float]: The joint translation x, y, z of each link, link after link.");
  cls.def_property_readonly(
      "link_joint_rotations",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& link : scene_of(self).links) {
          // Eigen's storage order is column after column.
          const Eigen::Matrix3f& r = link.joint_frame.rotation;
          for (int i = 0; i < 9; ++i) out.append(r.data()[i]);
        }
        return out;
      },
      "List[float]: The joint rotation of each link as a 3x3 matrix, 9 values column by column.");
  cls.def_property_readonly(
      "link_inertias",
      [](const PyLowSceneModel& self) {
        py::list out;
        const auto& inertias = compiled_model(self).store().get<tarvensim_core::model::link::LinkInertias>();
        for (const auto& inertia : inertias.inertias) append_inertia(out, inertia);
        return out;
      },
      "List[float]: 10 values per link: mass, mass times centre of mass (3), then the inertia\n"
      "[Ixx, Iyy, Izz, Ixy, Ixz, Iyz] about the centre of mass.");
  cls.def_property_readonly(
      "subtree_masses",
      [](const PyLowSceneModel& self) {
        return float_list(compiled_model(self).store().get<tarvensim_core::model::subtree::SubtreeModel>()
                              .subtree_masses);
      },
      "List[float]: The total mass of the subtree rooted at each link.\n\nsize = num_links.");
  cls.def_property_readonly(
      "mocaps",
      [](const PyLowSceneModel& self) {
        py::list out;
        for (const auto& mocap : scene_of(self).mocaps) {
          out.append(make_record<MocapRecord>(pose_list(mocap.pose)));
        }
        return out;
      },
      "List[Mocap]: The mocap objects in the model.");
  cls.def_property_readonly(
      "link_low_maps",
      [](const PyLowSceneModel& self) {
        py::list out;
        const auto& apparent = compiled_model(self).store().get<tarvensim_hl::model::apparent::ApparentModel>();
        for (const auto& map : apparent.low_link_maps) out.append(link_lower(map));
        return out;
      },
      "List[LinkLower]: The low-level link mapping for all links.");
  cls.def(
      "get_sensor_frames",
      [](const PyLowSceneModel& self) {
        py::list out;
        const auto& sensors = compiled_model(self).store().get<tarvensim_sensors::low::model::SensorModel>();
        for (const auto& frame : sensors.frames) {
          // Eigen's storage order is column after column.
          out.append(make_record<SensorFrameRecord>(py::int_(frame.link), float_list({frame.translation.data(), 3}),
                                                    float_list({frame.rotation.data(), 9})));
        }
        return out;
      },
      "get_sensor_frames($self)\nThe sensor frames of the model.\n\n"
      "Returns:\n    List[SensorFrame]: the frames, in the model's order.");
}

}  // namespace tarvensim_python::low
