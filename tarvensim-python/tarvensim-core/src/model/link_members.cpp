/*
 * Adds Link's tree structure, model inertia and per-world getters to the Python class. Structural
 * properties look up the link's record in the compiled model on each read and turn the indices
 * found there into handles. The batch getters first match the data argument to the model, then
 * write one row per selected world. The plain mass properties read the model's store, while the
 * override getters prefer a world's own inertia table, so the two can differ once an override is
 * set.
 */
#include "model/link_members.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <cstddef>
#include <optional>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_lists.hpp"
#include "elements/element_support.hpp"
#include "elements/geom/geom_list.hpp"
#include "model/link_states.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using tarvensim_hl::model::apparent::ApparentLink;

// The reference is borrowed from the object in link.model and must not outlive it. pybind11 throws
// a cast error if that object is not a PySceneModel.
const PySceneModel& scene_model_of(const PyLink& link) { return link.model.cast<const PySceneModel&>(); }

/// The link's record in the compiled model.
const ApparentLink& record_of(const PyLink& link) {
  // The viewer ends with this function while a reference is returned, so the record has to live in
  // the model and not in the viewer.
  const tarvensim_hl::model::SceneTreeViewer viewer(scene_model_of(link).model());
  return viewer.link(link.index).link;
}

/// The model's inertia of the link about its origin (not seen: per-world overrides).
const velkora_math::spatial::spatial_inertia::RigidBodyInertia& inertia_of(const PyLink& link) {
  // The inertia table is indexed by the same link index as the viewer.
  return scene_model_of(link).model().store().get<tarvensim_hl::model::link::ApparentLinkInertias>().inertias.at(
      link.index);
}

std::vector<std::size_t> joint_indices(const PyLink& link) {
  std::vector<std::size_t> indices;
  // Joints are stored as a first index and a count, so a link's joints are contiguous: first = 4
  // and count = 2 give [4, 5]. A record without joints leaves the list empty.
  if (const auto& joints = record_of(link).joints) {
    for (std::size_t i = 0; i < joints->count; ++i) indices.push_back(joints->first + i);
  }
  return indices;
}

/// `objects[i]` for every i of `indices`, the model's own handles.
template <class Indices>
py::list objects_at(const KindHandles& objects, const Indices& indices) {
  py::list list;
  // Each handle goes through the checked lookup, so an index past the end throws
  // std::out_of_range, which pybind11 raises as IndexError. Order and repeats of the indices carry
  // over to the list.
  for (const auto index : indices) list.append(objects.at(index));
  return list;
}

py::array_t<float> float_array(const std::vector<float>& values) {
  // The array owns its buffer, so writes from Python cannot reach the model.
  py::array_t<float> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

/// Adds `get_<name>(data, out=None)`, the rows of `row` for this link in every selected world.
void add_getter(binding_kit::class_<PyLink>& cls, const char* name, LinkRow row, const char* doc) {
  // The lambda captures row by value because it lives as long as the bound method, long after this
  // call has returned.
  cls.def(
      name,
      [row](const PyLink& link, binding_kit::SceneDataArg data,
            binding_kit::OutArrayArg out) -> binding_kit::Float32Array {
        const PySceneModel& model = scene_model_of(link);
        // data_argument raises for an object that is not scene data and for another model's data,
        // before any world is read.
        return get_one_link_rows(model, elements::data_argument(data, model), link.index, out, row);
      },
      py::arg("data"), py::arg("out") = py::none(), doc);
}

/// The world's own copy of the link inertias when an override made one, else the model's.
const velkora_math::spatial::spatial_inertia::RigidBodyInertia& effective_inertia(
    const tarvensim_core::model::Model& model, const tarvensim_core::data::InstanceState& world, std::size_t link) {
  using tarvensim_hl::model::link::ApparentLinkInertias;
  // try_get gives null when the world has no table of its own. The choice is made for the whole
  // table, not for this link alone: once a world has its own table, all its links are read from
  // it.
  const ApparentLinkInertias* own = world.try_get<ApparentLinkInertias>();
  const ApparentLinkInertias& inertias = own ? *own : model.store().get<ApparentLinkInertias>();
  return inertias.inertias.at(link);
}

/// One world's row of an inertia getter: () mass, (3) centre of mass, or (6) the
/// rotational inertia about the centre of mass, I_c = I_o − m(|c|²·E − c·cᵀ), as
/// [Ixx, Iyy, Izz, Ixy, Ixz, Iyz].
enum class InertiaRow { Mass, CenterOfMass, Inertia };

void write_inertia_row(float* at, const velkora_math::spatial::spatial_inertia::RigidBodyInertia& entry,
                       InertiaRow row) {
  // A named local, so that c.data() stays valid for the copy below.
  const Eigen::Vector3f c = entry.center_of_mass();
  switch (row) {
    case InertiaRow::Mass:
      *at = entry.mass;
      return;
    case InertiaRow::CenterOfMass:
      std::copy(c.data(), c.data() + 3, at);
      return;
    case InertiaRow::Inertia: {
      // Removes the parallel-axis term to move the tensor from the link origin to the centre of
      // mass. With mass 2 and c = (0, 0, 1) the term is diag(2, 2, 0), so an origin tensor diag(5,
      // 5, 1) gives diag(3, 3, 1).
      const Eigen::Matrix3f i =
          entry.inertia.to_matrix() - entry.mass * (c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose());
      // The tensor is symmetric, so the upper triangle holds all of it.
      const std::array<float, 6> values{i(0, 0), i(1, 1), i(2, 2), i(0, 1), i(0, 2), i(1, 2)};
      std::ranges::copy(values, at);
      return;
    }
  }
}

// item is the shape after the world dimensions and must agree with what write_inertia_row stores
// for row: 1 number for {}, 3 for {3} and 6 for {6}. A smaller shape would let the writes run past
// the chunk.
void add_inertia_getter(binding_kit::class_<PyLink>& cls, const char* name, InertiaRow row,
                        std::vector<std::size_t> item, const char* doc) {
  cls.def(
      name,
      [row, item](const PyLink& link, binding_kit::SceneDataArg data_handle) {
        const PySceneModel& model = scene_model_of(link);
        const data::PySceneData& data = elements::data_argument(data_handle, model);
        return data.build_array(item, [&](std::span<float> chunk, const tarvensim_core::data::InstanceState& world) {
          write_inertia_row(chunk.data(), effective_inertia(model.model(), world, link.index), row);
        });
      },
      py::arg("data"), doc);
}

}  // namespace

void add_link_members(binding_kit::class_<PyLink>& cls) {
  elements::refuse_construction(cls, "Link");
  cls.def_property_readonly("joint_indices", &joint_indices,
                            "List[int]: The global indices of the link's joints, empty when it has none.");
  // Counted from the index list itself, so it agrees with joint_indices.
  cls.def_property_readonly(
      "num_joints", [](const PyLink& link) { return joint_indices(link).size(); }, "int: The number of joints of the link.");
  // The indices are global, so they address the model's joint handles without an offset.
  cls.def(
      "joints",
      [](const PyLink& link) { return objects_at(elements::joint_handles(link.model), joint_indices(link)); },
      "joints($self)\n\nList[Joint]: The link's joints, in joint order.\n\nReturns:\n    List[Joint]: a new list.");
  cls.def(
      "get_joint",
      [](const PyLink& link, binding_kit::IntArg index) -> py::object {
        const std::size_t local = binding_kit::extract_usize(index, "index");
        const std::vector<std::size_t> indices = joint_indices(link);
        // A position past the end is an ordinary answer, None, not an error. With indices [4, 5],
        // position 1 gives joint 5 and position 2 gives None.
        if (local >= indices.size()) return py::none();
        return elements::joint_handles(link.model).at(indices[local]);
      },
      py::arg("index"),
      "get_joint($self, index)\n\nOptional[Joint]: The joint at position `index` among the link's joints, or None.\n\n"
      "Returns:\n    Optional[Joint]: None for an index past the link's last joint.");
  cls.def_property_readonly(
      "geoms", [](const PyLink& link) { return objects_at(elements::geom::geom_list(link.model), record_of(link).geoms); },
      "List[Geom]: The geometries attached to the link.");
  cls.def_property_readonly(
      "body", [](const PyLink& link) { return elements::body_handles(link.model).at(record_of(link).body); },
      "Body: The body that owns the link.");
  cls.def_property_readonly(
      "parent",
      [](const PyLink& link) -> py::object {
        const auto parent = record_of(link).parent;
        // parent is an optional and may be dereferenced only after this check.
        if (!parent) return py::none();
        return link_handles(link.model).at(*parent);
      },
      "Optional[Link]: The parent link, or None for a root link.");
  cls.def_property_readonly(
      "children", [](const PyLink& link) { return objects_at(link_handles(link.model), record_of(link).children); },
      "List[Link]: The direct child links.");
  cls.def_property_readonly(
      "local_pose",
      [](const PyLink& link) {
        const ApparentLink& record = record_of(link);
        const auto& t = record.local_translation;
        const auto& q = record.local_rotation;
        // Components are read by name, so w comes last whatever order the quaternion keeps in
        // memory.
        return float_array({t.x(), t.y(), t.z(), q.x(), q.y(), q.z(), q.w()});
      },
      "numpy.ndarray[float32]: The initial pose relative to the parent link (the world for a root), [x, y, z, i, j, k, "
      "w].\n"
      "A new copy on every read: writing into it moves nothing.");
  // Widened to double, the precision of a Python float: a stored 0.1f reads as about 0.1000000015.
  cls.def_property_readonly(
      "mass", [](const PyLink& link) { return static_cast<double>(inertia_of(link).mass); },
      "float: The link's mass in the model (per-world overrides are not seen).");
  cls.def_property_readonly(
      "center_of_mass",
      [](const PyLink& link) {
        const Eigen::Vector3f c = inertia_of(link).center_of_mass();
        return float_array({c.x(), c.y(), c.z()});
      },
      "numpy.ndarray[float32]: The model's centre of mass of the link, in the link frame.\n"
      "A new copy on every read: writing into it changes nothing. Set it per world with\n"
      "set_center_of_mass_override(data, center_of_mass).");

  // These getters differ only in their LinkRow, which decides both the shape of a row and its
  // content in link_states.cpp.
  add_getter(cls, "get_pose", LinkRow::Pose,
             "get_pose($self, data, out=None)\n\nThe world pose per world, (*data.shape, 7): [x, y, z, i, j, k, w].");
  add_getter(cls, "get_position", LinkRow::Position,
             "get_position($self, data, out=None)\n\nThe world position per world, (*data.shape, 3).");
  add_getter(cls, "get_rotation", LinkRow::Rotation,
             "get_rotation($self, data, out=None)\n\nThe world rotation per world, (*data.shape, 4): [i, j, k, w].");
  add_getter(cls, "get_rotation_mat", LinkRow::RotationMatrix,
             "get_rotation_mat($self, data, out=None)\n\nThe world rotation matrix per world, (*data.shape, 3, 3); "
             "item[i][j] = R_ij, R taking link vectors to world vectors.");
  add_getter(cls, "get_linear_velocity", LinkRow::LinearVelocity,
             "get_linear_velocity($self, data, out=None)\n\nThe velocity of the link origin per world, "
             "(*data.shape, 3): [vx, vy, vz], world frame.");
  add_getter(cls, "get_angular_velocity", LinkRow::AngularVelocity,
             "get_angular_velocity($self, data, out=None)\n\nThe angular velocity per world, (*data.shape, 3): "
             "[wx, wy, wz], world frame.");

  // These getters take no out array and return a new one on each call. A world without its own
  // inertia table reports the model's values.
  add_inertia_getter(cls, "get_mass_override", InertiaRow::Mass, {},
                     "get_mass_override($self, data)\n\nThe effective mass per world, (*data.shape).");
  add_inertia_getter(cls, "get_center_of_mass_override", InertiaRow::CenterOfMass, {3},
                     "get_center_of_mass_override($self, data)\n\nThe effective centre of mass per world, "
                     "(*data.shape, 3), link frame.");
  add_inertia_getter(cls, "get_inertia_override", InertiaRow::Inertia, {6},
                     "get_inertia_override($self, data)\n\nThe effective rotational inertia about the centre of "
                     "mass per world, (*data.shape, 6): [Ixx, Iyy, Izz, Ixy, Ixz, Iyz], link frame, not "
                     "mass-normalised.");
}

}  // namespace tarvensim_python::model
