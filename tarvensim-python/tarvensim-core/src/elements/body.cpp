// The Python class `Body`: the links, joints and degrees of freedom of one body,
// its base-link pose, and its DoF values and actuator controls per world.
//
// A body's coordinates are contiguous: the floating base (7 positions, 6
// velocities) first when it has one, then its joints in joint order.

#include "elements/body.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/element_key.hpp"
#include "binding_kit/finite_values.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_lists.hpp"
#include "elements/element_support.hpp"
#include "elements/geom/geom_list.hpp"
#include "elements/mocap.hpp"
#include "elements/scene_model_devices.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/body_map/body2actuators.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_hl::model::SceneTreeViewer;
using tarvensim_hl::model::apparent::ApparentBody;
using tarvensim_hl::model::apparent::BodyKind;
using tarvensim_hl::model::apparent::IndexRange;
using tarvensim_hl::model::body::DofRange;

// The result is a reference into the SceneModel, and the handle's owning `model` object is what
// keeps that alive; don't store it beyond the handle.
const tarvensim_core::model::Model& model_of(const PyBody& body) { return scene_model_of(body.model).model(); }

// The viewer is passed in rather than built here, so it outlives the returned view: callers keep
// both as locals for as long as they use the view.
tarvensim_hl::model::body::BodyView view_of(const SceneTreeViewer& viewer, const PyBody& body) {
  return viewer.body(body.index);
}

// Static description of the body: name, kind, and the index ranges of its links, joints and geoms.
// Lookup goes through `at`, so an index with no record raises instead of reading past the end.
const ApparentBody& record_of(const PyBody& body) {
  return model_of(body).store().get<tarvensim_hl::model::apparent::ApparentModel>().bodies.at(body.index);
}

// Returns a start and a length, not a start and an end, in the position array of a whole world. A
// body whose positions start at 10, with a floating base and 3 joint positions, gives (10, 10)
// with the base and (17, 3) without it.
DofRange pos_range(const PyBody& body, bool include_floatingbase) {
  const SceneTreeViewer viewer(model_of(body));
  const auto view = view_of(viewer, body);
  return include_floatingbase ? view.dof_pos_indices() : view.joint_dof_pos_indices();
}

// Velocity counterpart of pos_range. The floating base takes 6 entries here instead of 7, so
// position and velocity ranges are not interchangeable: with velocities starting at 9 and 3 joint
// velocities, the result is (9, 9) with the base and (15, 3) without.
DofRange vel_range(const PyBody& body, bool include_floatingbase) {
  const SceneTreeViewer viewer(model_of(body));
  const auto view = view_of(viewer, body);
  return include_floatingbase ? view.dof_vel_indices() : view.joint_dof_vel_indices();
}

// Model-wide actuator indices, given as a list because nothing here requires them to be
// contiguous. The `actuators` property, `num_actuators` and set_actuator_ctrls all read this span,
// so its order is also the column order of `ctrls`. The span does not own the indices; they live
// in the model's store.
std::span<const std::uint64_t> actuators_of(const PyBody& body) {
  return model_of(body).store().get<tarvensim_actuator::body_map::Body2Actuators>().actuators_of(body.index);
}

// The mocap flag alone is not enough: the body must also be fixed and have no joints. The
// `is_mocap` and `mocap` properties both go through this test, so they cannot disagree.
bool is_mocap(const ApparentBody& record) {
  return record.kind == BodyKind::Fixed && record.mocap && record.joints.count == 0;
}

/// The element of `objects` that `key` (the argument `arg`) names: a model-wide name
/// whose index lies in `range`, or an index local to the body. None when there is no
/// such element.
py::object lookup(py::handle key, const std::map<std::string, std::uint64_t>& names, IndexRange range,
                  const model::KindHandles& objects) {
  // With a range of first 12 and count 4, the integer key 1 gives 13, while a name that maps to 20
  // gives None because it belongs to another body.
  const auto global = binding_kit::element_index(key, "arg", names, range.first, range.count);
  // The empty case must be tested first, since the second test dereferences the result. The size
  // test covers an index that has no entry in the handle list, which becomes None as well.
  if (!global || *global >= objects.size()) return py::none();
  return objects[*global];
}

py::list objects_in(IndexRange range, const model::KindHandles& objects) {
  py::list list;
  // The second bound clips the range to the handles that exist: first 5 and count 3 with 7 handles
  // yields elements 5 and 6. A count of 0 yields an empty list.
  for (std::uint64_t i = range.first; i < range.first + range.count && i < objects.size(); ++i) {
    list.append(objects[i]);
  }
  return list;
}

/// The base-link rows of the pose getters.
enum class PoseRow { Pose, Position, Rotation, RotationMatrix };

// Shared by the four pose getters. `kind` is used twice, once to choose the per-world shape and
// once to fill it, so a new PoseRow value needs a case in both switches, and the two must agree on
// the number of floats.
binding_kit::Float32Array get_pose_rows(const PyBody& body, binding_kit::SceneDataArg data, PoseRow kind) {
  const auto& scene_data = data_argument(data, scene_model_of(body.model));
  const SceneTreeViewer viewer(model_of(body));
  // `links.first` is a model-wide link index, and the first link of the range is the base link.
  // The lookup depends on the model alone, so it is done once and then reused for each world.
  const auto link = viewer.link(record_of(body).links.first);
  std::vector<std::size_t> item;
  switch (kind) {
    case PoseRow::Pose:
      item = {7};
      break;
    case PoseRow::Position:
      item = {3};
      break;
    case PoseRow::Rotation:
      item = {4};
      break;
    case PoseRow::RotationMatrix:
      item = {3, 3};
      break;
  }
  // The callback gets one world and its part of the result, which holds 7, 3, 4 or 9 floats
  // depending on `kind`. It captures locals by reference, so it must run before build_array
  // returns.
  return scene_data.build_array(item, [&](std::span<float> chunk, const InstanceState& world) {
    const auto pose = link.get_pose(world);
    // Eigen's coeffs() puts w last, which is the order the getters document. Eigen's four-scalar
    // quaternion constructor takes w first, so don't rebuild a quaternion from these values in the
    // same order.
    const Eigen::Vector4f q = pose.rotation.coeffs();  // x, y, z, w
    switch (kind) {
      case PoseRow::Pose:
        std::copy_n(pose.position.data(), 3, chunk.begin());
        std::copy_n(q.data(), 4, chunk.begin() + 3);
        break;
      case PoseRow::Position:
        std::copy_n(pose.position.data(), 3, chunk.begin());
        break;
      case PoseRow::Rotation:
        std::copy_n(q.data(), 4, chunk.begin());
        break;
      case PoseRow::RotationMatrix: {
        const Eigen::Matrix3f r = pose.rotation.toRotationMatrix();
        for (int i = 0; i < 3; ++i) {
          // Written out element by element to get row-major order, as Eigen matrices are
          // column-major by default and copying r.data() would give the transpose. For example,
          // r(1, 2) goes to chunk[5].
          for (int j = 0; j < 3; ++j) chunk[static_cast<std::size_t>(3 * i + j)] = r(i, j);
        }
        break;
      }
    }
  });
}

// Serves both joint getters; `positions` selects the range and the source vector together, which
// must match because the two have different offsets. The floating base is left out in either case.
binding_kit::Float32Array get_joint_rows(const PyBody& body, binding_kit::SceneDataArg data,
                                         binding_kit::OutArrayArg out, bool positions) {
  const auto& scene_data = data_argument(data, scene_model_of(body.model));
  const auto [start, length] = positions ? pos_range(body, false) : vel_range(body, false);
  // `start` and `positions` are captured by value, and the number of values copied comes from the
  // chunk, whose size follows from `item` below. The same callback serves both the new-array and
  // the `out` path.
  const auto body_fn = [start, positions](std::span<float> chunk, const InstanceState& world) {
    const auto& dofs = world.get<DofKinematics>();
    const std::vector<float>& source = positions ? dofs.dof_pos : dofs.dof_vel;
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(start), chunk.size(), chunk.begin());
  };
  const std::vector<std::size_t> item{static_cast<std::size_t>(length)};
  // Without `out` a new array is built; otherwise the caller's array is filled with rows of the
  // same shape.
  if (out.is_none()) return scene_data.build_array(item, body_fn);
  return scene_data.fill_array(out, item, body_fn);
}

// Works in two passes, first validating each row on a scratch world and then writing, so a bad row
// leaves the simulation data untouched.
void set_dof_pos(const PyBody& body, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg dof_pos,
                 binding_kit::BoolArg include) {
  const auto& scene_data = data_argument(data, scene_model_of(body.model));
  const bool include_floatingbase = binding_kit::extract_bool(include, "include_floatingbase");
  const auto& model = model_of(body);
  const SceneTreeViewer viewer(model);
  const auto view = view_of(viewer, body);
  const std::size_t k = (include_floatingbase ? view.dof_pos_indices() : view.joint_dof_pos_indices()).second;
  const std::size_t item[] = {k};
  const binding_kit::ArrayArgument rows = world_array(scene_data, dof_pos, "dof_pos", item);
  // Placed after world_array, so the argument is still processed for a body without positions. It
  // also keeps a zero step out of the loop below and a zero row width out of write_rows.
  if (k == 0) return;
  const std::span<const float> all = rows.values();
  // Every row is checked (on a scratch world holding only coordinates) before any
  // world is written.
  InstanceState scratch;
  DofKinematics scratch_dofs;
  // Sized for the positions of a whole world, not just k, because the body's ranges are offsets
  // into that full array.
  scratch_dofs.dof_pos.assign(scene_data.num_dof_pos, 0.0f);
  scratch.insert(std::move(scratch_dofs));
  // Walks the flat values one row at a time: with k = 9 and two rows, the offsets are 0 and 9.
  for (std::size_t offset = 0; offset < all.size(); offset += k) {
    // The scratch world is reused from row to row, and what is written to it is discarded; the
    // error result is all that matters. The throw happens before write_rows, so no world has
    // changed by then.
    if (auto checked = view.set_dof_pos(scratch, all.subspan(offset, k), include_floatingbase); !checked) {
      throw_value_error(fmt::format("invalid dof pos format for body {}: {}", body.index, checked.error()));
    }
  }
  // The unchecked setter relies on the loop above having accepted these same rows with the same
  // `include_floatingbase`. Changing one of the two calls without the other would break that.
  scene_data.write_rows(all, k, rows.per_world, [&](InstanceState& world, std::span<const float> row) {
    view.set_dof_pos_unchecked(world, row, include_floatingbase);
  });
}

// Velocities contain no quaternions, so no scratch pass is needed: finite values are the one
// condition on the contents, and it is tested before the first write.
void set_dof_vel(const PyBody& body, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg dof_vel,
                 binding_kit::BoolArg include) {
  const auto& scene_data = data_argument(data, scene_model_of(body.model));
  const bool include_floatingbase = binding_kit::extract_bool(include, "include_floatingbase");
  const auto [start, k] = vel_range(body, include_floatingbase);
  const std::size_t item[] = {static_cast<std::size_t>(k)};
  const binding_kit::ArrayArgument rows = world_array(scene_data, dof_vel, "dof_vel", item);
  binding_kit::require_finite_values(rows.array, "dof_vel");
  if (k == 0) return;
  scene_data.write_rows(rows.values(), k, rows.per_world, [start](InstanceState& world, std::span<const float> row) {
    // A null pointer means that this world holds no DofKinematics, which is reported as a fault
    // rather than as a bad argument.
    auto* dofs = world.try_get_mut<DofKinematics>();
    if (dofs == nullptr) tarven_utils::fault("Data not found: tarvensim_core::data::kinematics::DofKinematics");
    // The row lands at the body's offset in the world's full velocity vector: with start 15 and k
    // = 3 it fills entries 15 to 17. The copy does not check bounds, so it needs start + k to be
    // within dof_vel.
    std::copy(row.begin(), row.end(), dofs->dof_vel.begin() + static_cast<std::ptrdiff_t>(start));
  });
}

// Column j of a row belongs to the j-th actuator of the body, not to actuator j of the model.
void set_actuator_ctrls(const PyBody& body, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg ctrls) {
  const auto& scene_data = data_argument(data, scene_model_of(body.model));
  const std::span<const std::uint64_t> actuators = actuators_of(body);
  const std::size_t item[] = {actuators.size()};
  const binding_kit::ArrayArgument rows = world_array(scene_data, ctrls, "ctrls", item);
  binding_kit::require_finite_values(rows.array, "ctrls");
  if (actuators.empty()) return;
  // Capturing the span copies the view and not the indices, which stay in the model's store while
  // the worlds are written.
  scene_data.write_rows(rows.values(), actuators.size(), rows.per_world,
                        [actuators](InstanceState& world, std::span<const float> row) {
                          auto* actuator_data = world.try_get_mut<tarvensim_actuator::low::data::ActuatorData>();
                          if (actuator_data == nullptr) {
                            tarven_utils::fault("Data not found: tarvensim_actuator::low::data::ActuatorData");
                          }
                          // Scatters the row by model-wide index: for actuators 4, 7 and 2, the
                          // row [0.1, 0.2, 0.3] sets ctrls[4], ctrls[7] and ctrls[2] in that
                          // order. Other actuators keep their controls.
                          for (std::size_t j = 0; j < row.size(); ++j) actuator_data->ctrls.at(actuators[j]) = row[j];
                        });
}

// Expands a start and length into explicit indices, so (17, 3) becomes [17, 18, 19] and a length
// of 0 gives an empty array. Values are narrowed from 64 to 32 bits to match the documented uint32
// type.
py::array_t<std::uint32_t> index_array(DofRange range) {
  py::array_t<std::uint32_t> indices(static_cast<std::size_t>(range.second));
  for (std::uint64_t i = 0; i < range.second; ++i) {
    indices.mutable_at(static_cast<py::ssize_t>(i)) = static_cast<std::uint32_t>(range.first + i);
  }
  return indices;
}

// Turns the length into an exclusive stop: (17, 3) becomes slice(17, 20). An empty range has equal
// start and stop and so selects nothing.
binding_kit::TypedArgument<"slice"> slice_of(DofRange range) {
  return py::module_::import("builtins").attr("slice")(range.first, range.first + range.second);
}

// The lambda captures `row` by value because the registered method lives on long after this call
// has returned.
void def_pose_getter(binding_kit::class_<PyBody>& cls, const char* name, PoseRow row, const char* doc) {
  cls.def(
      name, [row](const PyBody& body, binding_kit::SceneDataArg data) { return get_pose_rows(body, data, row); },
      py::arg("data"), doc);
}

// Registers two members from one range function, so the index array and the slice describe the
// same coordinates for the same flag. `Range` must be callable with a body and a bool and return a
// start and length.
template <class Range>
void def_range_members(binding_kit::class_<PyBody>& cls, const char* indices_name, const char* range_name, Range range,
                       const char* what) {
  // The formatted doc string is a temporary that dies with this statement. Passing its c_str()
  // works because pybind11 copies doc strings when it registers a function.
  cls.def(
      indices_name,
      [range](const PyBody& body, binding_kit::BoolArg include) {
        return index_array(range(body, binding_kit::extract_bool(include, "include_floatingbase")));
      },
      py::arg("include_floatingbase") = true,
      fmt::format("{}($self, include_floatingbase=True)\nuint32 array: the body's {} indices (the floating base's\n"
                  "first when included).",
                  indices_name, what)
          .c_str());
  cls.def(
      range_name,
      [range](const PyBody& body, binding_kit::BoolArg include) {
        return slice_of(range(body, binding_kit::extract_bool(include, "include_floatingbase")));
      },
      py::arg("include_floatingbase") = true,
      fmt::format("{}($self, include_floatingbase=True)\nslice: the body's {} range, to slice whole-world arrays.",
                  range_name, what)
          .c_str());
}

}  // namespace

void add_body(py::module_& module) {
  // The `gc_members` list names the two Python object fields of PyBody. A Python object field
  // added to the struct belongs here too, so that reference cycles through it can be found.
  binding_kit::class_<PyBody> cls(module, "Body",
                                  "The Body object represents a rigid body in the scene.\n\n"
                                  "It gives access to the body's name, floating base, pose and DoF positions and\n"
                                  "velocities.",
                                  binding_kit::gc_members<&PyBody::model, &PyBody::floatingbase>());
  refuse_construction(cls, "Body");
  cls.def_property_readonly(
      "model", [](const PyBody& body) -> binding_kit::SceneModelArg { return body.model; },
      "SceneModel: The model that this body belongs to.");
  cls.def_readonly("index", &PyBody::index);
  cls.def_readonly("floatingbase", &PyBody::floatingbase,
                   "Optional[FloatingBase]: The floating base object. None means the body has none.");
  cls.def_property_readonly(
      "name", [](const PyBody& body) { return record_of(body).name; }, "Optional[str]: The body's name, or None.");
  def_pose_getter(cls, "get_pose", PoseRow::Pose,
                  "get_pose($self, data)\nfloat32 (*data.shape, 7): base-link world pose [x, y, z, qx, qy, qz, qw].");
  def_pose_getter(cls, "get_position", PoseRow::Position,
                  "get_position($self, data)\nfloat32 (*data.shape, 3): base-link world position.");
  def_pose_getter(cls, "get_rotation", PoseRow::Rotation,
                  "get_rotation($self, data)\nfloat32 (*data.shape, 4): base-link world rotation [qx, qy, qz, qw].");
  def_pose_getter(cls, "get_rotation_mat", PoseRow::RotationMatrix,
                  "get_rotation_mat($self, data)\nfloat32 (*data.shape, 3, 3): base-link world rotation matrix.");
  cls.def_property_readonly(
      "is_mocap", [](const PyBody& body) { return is_mocap(record_of(body)); },
      "bool: Whether the body is a mocap body (fixed to the world, declared mocap, without joints).");
  cls.def_property_readonly(
      "mocap",
      [](const py::object& self) -> py::object {
        // `self` is taken as a Python object, not as a PyBody, so that the Mocap can be given this
        // very Body object. A new Mocap is built on each access, so compare results by content and
        // not by identity.
        const auto& body = self.cast<const PyBody&>();
        if (!is_mocap(record_of(body))) return py::none();
        return py::cast(PyMocap{body.model, self});
      },
      "Optional[Mocap]: A Mocap object for a mocap body, else None.");
  cls.def(
      "get_joint_dof_pos",
      [](const PyBody& body, binding_kit::SceneDataArg data, binding_kit::OutArrayArg out) {
        return get_joint_rows(body, data, out, true);
      },
      py::arg("data"), py::arg("out") = py::none(),
      "get_joint_dof_pos($self, data, out=None)\nfloat32 (*data.shape, num_joint_dof_pos): the joints' positions.");
  cls.def_property_readonly(
      "num_joint_dof_pos", [](const PyBody& body) { return pos_range(body, false).second; },
      "int: The number of the joints' positions (the floating base is not counted).");
  cls.def(
      "get_joint_dof_vel",
      [](const PyBody& body, binding_kit::SceneDataArg data, binding_kit::OutArrayArg out) {
        return get_joint_rows(body, data, out, false);
      },
      py::arg("data"), py::arg("out") = py::none(),
      "get_joint_dof_vel($self, data, out=None)\nfloat32 (*data.shape, num_joint_dof_vel): the joints' velocities.");
  cls.def_property_readonly(
      "num_joint_dof_vel", [](const PyBody& body) { return vel_range(body, false).second; },
      "int: The number of the joints' velocities (the floating base is not counted).");
  cls.def_property_readonly(
      "num_links", [](const PyBody& body) { return record_of(body).links.count; },
      "int: The number of links that belong to this body.");
  cls.def_property_readonly(
      "links", [](const PyBody& body) { return objects_in(record_of(body).links, model::link_handles(body.model)); },
      "List[Link]: The body's links, base link first.");
  cls.def(
      "get_link",
      [](const PyBody& body, binding_kit::KeyArg arg) {
        // The name map covers the links of the whole model; it is the body's own link range,
        // passed along with it, that restricts the result to this body. get_joint and get_geom
        // follow the same pattern with their own maps and ranges.
        const auto& apparent = model_of(body).store().get<tarvensim_hl::model::apparent::ApparentModel>();
        return lookup(arg, apparent.link_names, record_of(body).links, model::link_handles(body.model));
      },
      py::arg("arg"), "get_link($self, arg)\nOptional[Link]: a link of this body by name or body-local index.\n\n"
      "Args:\n    arg (str or int): the name, or the index among this body's links.\n\n"
      "Returns:\n    Optional[Link]: None for a name no link of this body has or an index past the last.");
  cls.def(
      "get_joint",
      [](const PyBody& body, binding_kit::KeyArg arg) {
        const auto& apparent = model_of(body).store().get<tarvensim_hl::model::apparent::ApparentModel>();
        return lookup(arg, apparent.joint_names, record_of(body).joints, joint_handles(body.model));
      },
      py::arg("arg"), "get_joint($self, arg)\nOptional[Joint]: a joint of this body by name or body-local index.\n\n"
      "Args:\n    arg (str or int): the name, or the index among this body's joints.\n\n"
      "Returns:\n    Optional[Joint]: None for a name no joint of this body has or an index past the last.");
  cls.def(
      "get_geom",
      [](const PyBody& body, binding_kit::KeyArg arg) {
        const auto& apparent = model_of(body).store().get<tarvensim_hl::model::apparent::ApparentModel>();
        return lookup(arg, apparent.geom_names, record_of(body).geoms, geom::geom_list(body.model));
      },
      py::arg("arg"), "get_geom($self, arg)\nOptional[Geom]: a geometry of this body by name or body-local index.\n\n"
      "Args:\n    arg (str or int): the name, or the index among this body's geoms.\n\n"
      "Returns:\n    Optional[Geom]: None for a name no geom of this body has or an index past the last.");
  cls.def_property_readonly(
      "actuators",
      [](const PyBody& body) {
        const model::KindHandles all = actuator_handles(body.model);
        py::list list;
        // Unlike the link and joint lists, which skip indices that have no handle, `at` raises
        // here. The list therefore never silently loses an actuator and stays aligned with the
        // columns of `ctrls`.
        for (const std::uint64_t index : actuators_of(body)) list.append(all.at(index));
        return list;
      },
      "List[Actuator]: The actuators that drive this body's joints (an actuator belongs to a body\n"
      "when the joint it targets belongs to that body).");
  cls.def_property_readonly(
      "num_joints", [](const PyBody& body) { return record_of(body).joints.count; },
      "int: The number of joints of this body (a floating base's free joint is not a joint).");
  cls.def_property_readonly(
      "joints", [](const PyBody& body) { return objects_in(record_of(body).joints, joint_handles(body.model)); },
      "List[Joint]: The body's joints.");
  cls.def_property_readonly(
      "base_link",
      [](const PyBody& body) -> py::object {
        // This is the same link whose pose get_pose and its variants return. An index without a
        // handle raises instead of giving None.
        return model::link_handles(body.model).at(static_cast<std::size_t>(record_of(body).links.first));
      },
      "Link: The body's first link.");
  // Equals the row width that set_actuator_ctrls expects.
  cls.def_property_readonly(
      "num_actuators", [](const PyBody& body) { return actuators_of(body).size(); },
      "int: The number of actuators driving the body's joints.");
  cls.def("set_actuator_ctrls", &set_actuator_ctrls, py::arg("data"), py::arg("ctrls"),
          "set_actuator_ctrls($self, data, ctrls)\nWrites num_actuators controls per world, in the order of the\n"
          "body's actuators (an actuator belongs to the body of the joint it drives).");
  // These members include the floating base by default, while the joint getters never do. To index
  // the columns that get_joint_dof_pos returns, pass include_floatingbase=False; otherwise a
  // floating body yields 7 extra leading positions.
  def_range_members(cls, "get_dof_pos_indices", "dof_pos_range", &pos_range, "position");
  def_range_members(cls, "get_dof_vel_indices", "dof_vel_range", &vel_range, "velocity");
  // The default expects the base's 6 velocities at the front of each row. Values read with
  // get_joint_dof_vel must be written back with include_floatingbase=False when the body has a
  // floating base.
  cls.def("set_dof_vel", &set_dof_vel, py::arg("data"), py::arg("dof_vel"), py::arg("include_floatingbase") = true,
          "set_dof_vel($self, data, dof_vel, include_floatingbase=True)\nWrites the body's velocities, one row per "
          "world.");
  // The row width follows the flag in the same way: a floating body with 3 joint positions takes
  // 10 values by default and 3 with include_floatingbase=False.
  cls.def("set_dof_pos", &set_dof_pos, py::arg("data"), py::arg("dof_pos"), py::arg("include_floatingbase") = true,
          "set_dof_pos($self, data, dof_pos, include_floatingbase=True)\nWrites the body's positions, one row per\n"
          "world, after checking every quaternion of every row (|norm - 1| < 1e-6); nothing is written when one\n"
          "fails.");
}

}  // namespace tarvensim_python::elements
