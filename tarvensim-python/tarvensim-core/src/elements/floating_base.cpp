// The Python class `FloatingBase`: the seven position coordinates (translation,
// quaternion x, y, z, w) and six velocity coordinates (world-frame linear, local
// angular) of a free body, read and written world by world.

#include "elements/floating_base.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <pybind11/stl.h>

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "elements/world_kinematics.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::data::kinematics::DofKinematics;

/// Where the base's blocks start in a world's position and velocity vectors.
struct Starts {
  // Position and velocity offsets are kept apart because a free joint has 7 positions but only 6
  // velocities. If two bases come first in the vectors, the second starts at position 7 and
  // velocity 6.
  std::size_t pos = 0;
  std::size_t vel = 0;
};

// Finds the static record of the base in the model. The bounds-checked at() throws if the index
// does not belong to this model's list.
const tarvensim_hl::model::apparent::FloatingBase& record_of(const PyFloatingBase& base) {
  const auto& apparent = scene_model_of(base.model).model().store().get<tarvensim_hl::model::apparent::ApparentModel>();
  return apparent.floating_bases.at(base.index);
}

// Goes from the base's record to its low-level joint, which holds the offsets. They are a property
// of the model, so one lookup serves all worlds of a call.
Starts starts_of(const PyFloatingBase& base) {
  const auto& scene = scene_model_of(base.model).model().store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& record = record_of(base);
  // The optional is tested before it is dereferenced, and the joint number before it is used as an
  // index. A base that fails either test has no place in the state vectors, so the call stops with
  // a fault.
  if (!record.low_joint || *record.low_joint >= scene.joints.size()) {
    tarven_utils::fault(fmt::format("floating base {} has no coordinates", base.index));
  }
  const auto& joint = scene.joints[*record.low_joint];
  return {static_cast<std::size_t>(joint.dof_pos_start), static_cast<std::size_t>(joint.dof_vel_start)};
}

/// The stored quaternion (x, y, z, w) divided by its length.
Eigen::Quaternionf unit_rotation(const std::vector<float>& pos, std::size_t p) {
  // Eigen's constructor takes w first, while the state stores x, y, z, w after the three
  // translation values. For p = 7, w is read from element 13 and x, y, z from 10 to 12.
  Eigen::Quaternionf q(pos[p + 6], pos[p + 3], pos[p + 4], pos[p + 5]);
  // Works on a copy, so reading never changes the stored quaternion. The length must not be zero
  // for the result to be a rotation.
  q.coeffs() /= q.coeffs().norm();
  return q;
}

/// A getter: (*data.shape, width), each row filled by `row(chunk, dof_kinematics, starts)`.
template <class Row>
void def_getter(binding_kit::class_<PyFloatingBase>& cls, const char* name, std::size_t width, const char* doc,
                Row row) {
  // Registers a lambda that checks the data, looks up the offsets once and then fills one row per
  // selected world. The row function receives exactly width floats to fill.
  cls.def(
      name,
      [width, row](const PyFloatingBase& base, binding_kit::SceneDataArg data) {
        const auto& scene_data = data_argument(data, scene_model_of(base.model));
        const Starts starts = starts_of(base);
        return scene_data.build_array({width}, [&](std::span<float> chunk, const InstanceState& world) {
          row(chunk, world.get<DofKinematics>(), starts);
        });
      },
      py::arg("data"), doc);
}

/// A setter of `width` values per world; `checks(values)` runs on the calling thread
/// before any world is written.
template <class Row, class Checks>
void def_setter(binding_kit::class_<PyFloatingBase>& cls, const char* name, const char* arg, std::size_t width,
                const char* doc, Row row, Checks checks) {
  // The lambda goes through its steps in a fixed order: check the data, convert the value to
  // float32 rows, find the offsets, validate, and only then write. Every step that can reject the
  // arguments comes before the first write.
  cls.def(
      name,
      [width, row, checks, arg](const PyFloatingBase& base, binding_kit::SceneDataArg data,
                                binding_kit::ArrayLikeArg value) {
        const auto& scene_data = data_argument(data, scene_model_of(base.model));
        const std::size_t item[] = {width};
        // The default broadcast mode, PerWorldOnly, applies here, unlike the friction setter of a
        // geometry, which asks for OneForAll.
        const binding_kit::ArrayArgument values = world_array(scene_data, value, arg, item);
        const Starts starts = starts_of(base);
        // All rows are checked together, so a bad row for the last world also leaves the first
        // world untouched.
        checks(values.values());
        // Each world's kinematics are obtained through kinematics_mut, the mutable access, whereas
        // the getters read them with a plain get.
        scene_data.write_rows(values.values(), width, values.per_world, [&](InstanceState& world, std::span<const float> world_values) {
          row(kinematics_mut(world), starts, world_values);
        });
      },
      py::arg("data"), py::arg(arg), doc);
}

// Stands in for velocities, which are written without a test of their values.
void no_checks(std::span<const float>) {}

/// Every position (groups of three) must be finite, as a mocap body's must.
void check_positions(std::span<const float> values) {
  // Writing the bound as i + 3 <= size avoids the unsigned wrap-around that size - 3 would have on
  // empty input. Six values are tested as the groups starting at 0 and 3.
  for (std::size_t i = 0; i + 3 <= values.size(); i += 3) {
    const auto p = values.subspan(i, 3);
    if (!std::ranges::all_of(p, [](float v) { return std::isfinite(v); })) {
      throw_value_error(
          fmt::format("translation: the position [{}] is not finite; give finite x, y, z", fmt::join(p, ", ")));
    }
  }
}

/// Every quaternion (groups of four) must be finite with a non-zero length.
void check_quaternions(std::span<const float> values) {
  for (std::size_t i = 0; i + 4 <= values.size(); i += 4) {
    const auto q = values.subspan(i, 4);
    // One number covers all four components, because a NaN or infinity in any of them makes the
    // norm non-finite. The squares are float32, so a component of 1e20 overflows and is refused,
    // and a quaternion whose components are all near 1e-30 underflows to length 0 and is refused
    // too.
    const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!std::isfinite(norm) || norm == 0.0f) {
      throw_value_error(fmt::format("Invalid quaternion: [{}]. Expected a finite quaternion of non-zero length.",
                                    fmt::join(q, ", ")));
    }
  }
}

void copy_out(std::span<float> chunk, const std::vector<float>& source, std::size_t start) {
  // The chunk's size decides how much is copied, so the width given at registration selects the
  // part. From the same start, width 7 yields the whole pose and width 3 just the translation.
  std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(start), chunk.size(), chunk.begin());
}

void copy_in(std::vector<float>& target, std::size_t start, std::span<const float> values) {
  // The number of values written equals the width of the setter, so neighbouring coordinates in
  // the vector stay as they are.
  std::copy(values.begin(), values.end(), target.begin() + static_cast<std::ptrdiff_t>(start));
}

// Lists consecutive indices: start 7 and count 6 give 7, 8, 9, 10, 11, 12.
std::vector<std::size_t> index_run(std::size_t start, std::size_t count) {
  std::vector<std::size_t> run(count);
  for (std::size_t i = 0; i < count; ++i) run[i] = start + i;
  return run;
}

}  // namespace

void add_floating_base(py::module_& module) {
  // The handle owns a Python reference to its model, and that member is named here for the garbage
  // collector.
  binding_kit::class_<PyFloatingBase> cls(
      module, "FloatingBase",
      "The FloatingBase object represents the free joint of a body that moves freely.\n\n"
      "It reads and writes the base's translation, rotation and velocities per world.",
      binding_kit::gc_members<&PyFloatingBase::model>());
  // Python code cannot build a handle with a made-up index; it has to get one from the model.
  refuse_construction(cls, "FloatingBase");
  cls.def_readonly("model", &PyFloatingBase::model, "SceneModel: The scene model this floating base belongs to.");
  cls.def_readonly("index", &PyFloatingBase::index,
                   "int: The index of the floating base in :func:`tarvensim.SceneModel.floating_bases`.");
  // The lambda returns the name by value, so Python receives a copy and not a reference into the
  // model.
  cls.def_property_readonly(
      "name", [](const PyFloatingBase& base) { return record_of(base).name; },
      "Optional[str]: The floating base's name, or None.");
  cls.def_property_readonly(
      "dof_pos_start", [](const PyFloatingBase& base) { return starts_of(base).pos; },
      "int: The start of the base's 7 positions in SceneData.dof_pos.");
  cls.def_property_readonly(
      "dof_vel_start", [](const PyFloatingBase& base) { return starts_of(base).vel; },
      "int: The start of the base's 6 velocities in SceneData.dof_vel.");
  cls.def_property_readonly(
      "dof_pos_indices", [](const PyFloatingBase& base) { return index_run(starts_of(base).pos, 7); },
      "List[int]: The indices of the base's positions (x, y, z, i, j, k, w).");
  cls.def_property_readonly(
      "dof_vel_indices", [](const PyFloatingBase& base) { return index_run(starts_of(base).vel, 6); },
      "List[int]: The indices of the base's velocities (linear, then local angular).");

  // Returns the quaternion exactly as stored, whatever its length; get_rotation is the variant
  // that normalises.
  def_getter(cls, "get_dof_pos", 7, "get_dof_pos($self, data)\nfloat32 (*data.shape, 7): x, y, z, i, j, k, w as stored.",
             [](std::span<float> chunk, const DofKinematics& dofs, Starts s) { copy_out(chunk, dofs.dof_pos, s.pos); });
  def_getter(cls, "get_dof_vel", 6, "get_dof_vel($self, data)\nfloat32 (*data.shape, 6): vx, vy, vz, wx, wy, wz as stored.",
             [](std::span<float> chunk, const DofKinematics& dofs, Starts s) { copy_out(chunk, dofs.dof_vel, s.vel); });
  // Shares its start with get_dof_pos; the width of 3 ends the copy just before the quaternion.
  def_getter(cls, "get_translation", 3, "get_translation($self, data)\nfloat32 (*data.shape, 3): the world position.",
             [](std::span<float> chunk, const DofKinematics& dofs, Starts s) { copy_out(chunk, dofs.dof_pos, s.pos); });
  def_getter(cls, "get_rotation", 4,
             "get_rotation($self, data)\nfloat32 (*data.shape, 4): the stored quaternion normalised, [i, j, k, w].",
             [](std::span<float> chunk, const DofKinematics& dofs, Starts s) {
               const Eigen::Quaternionf q = unit_rotation(dofs.dof_pos, s.pos);
               // Eigen keeps the coefficients in the order x, y, z, w, which is already the order
               // returned to Python, so no reordering is needed here.
               std::copy_n(q.coeffs().data(), 4, chunk.begin());
             });
  def_getter(cls, "get_global_linear_velocity", 3,
             "get_global_linear_velocity($self, data)\nfloat32 (*data.shape, 3): the linear velocity, world frame.",
             [](std::span<float> chunk, const DofKinematics& dofs, Starts s) { copy_out(chunk, dofs.dof_vel, s.vel); });
  def_getter(cls, "get_local_angular_velocity", 3,
             "get_local_angular_velocity($self, data)\nfloat32 (*data.shape, 3): the angular velocity, base frame.",
             [](std::span<float> chunk, const DofKinematics& dofs, Starts s) {
               // The three linear components come first in the velocity block, so the angular part
               // begins 3 further on.
               copy_out(chunk, dofs.dof_vel, s.vel + 3);
             });
  def_getter(cls, "get_global_angular_velocity", 3,
             "get_global_angular_velocity($self, data)\nfloat32 (*data.shape, 3): the angular velocity, world frame\n"
             "(R(q) times the local value).",
             [](std::span<float> chunk, const DofKinematics& dofs, Starts s) {
               const Eigen::Vector3f local(dofs.dof_vel[s.vel + 3], dofs.dof_vel[s.vel + 4], dofs.dof_vel[s.vel + 5]);
               // Turns the base-frame vector into world axes with the world's own rotation. For a
               // base turned 90 degrees about z, a local (1, 0, 0) reads as (0, 1, 0).
               const Eigen::Vector3f world = unit_rotation(dofs.dof_pos, s.pos) * local;
               std::copy_n(world.data(), 3, chunk.begin());
             });

  // Writes only the three translation values; the rotation and both velocities of the base keep
  // their values.
  def_setter(
      cls, "set_translation", "translation", 3,
      "set_translation($self, data, translation)\nWrites 3 values per world: the world position.\n"
      "A non-finite position raises ValueError and no world is written.",
      [](DofKinematics& dofs, Starts s, std::span<const float> v) { copy_in(dofs.dof_pos, s.pos, v); },
      check_positions);
  def_setter(
      cls, "set_rotation", "quat", 4,
      "set_rotation($self, data, quat)\nWrites 4 values per world, [i, j, k, w], divided by their length.\n"
      "A zero or non-finite quaternion raises ValueError and no world is written.",
      [](DofKinematics& dofs, Starts s, std::span<const float> v) {
        // check_quaternions has already refused every row of zero or non-finite length, so this
        // division is well defined. The input [0, 0, 0, 2] is stored as [0, 0, 0, 1].
        const float norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        // The offset of 3 steps over the translation at the start of the position block.
        for (std::size_t i = 0; i < 4; ++i) dofs.dof_pos[s.pos + 3 + i] = v[i] / norm;
      },
      check_quaternions);
  def_setter(
      cls, "set_global_linear_velocity", "vel", 3,
      "set_global_linear_velocity($self, data, vel)\nWrites 3 values per world: the linear velocity, world frame.",
      [](DofKinematics& dofs, Starts s, std::span<const float> v) { copy_in(dofs.dof_vel, s.vel, v); }, no_checks);
  // The stored form is already base-frame, so the values go in unchanged and the rotation is not
  // consulted.
  def_setter(
      cls, "set_local_angular_velocity", "vel", 3,
      "set_local_angular_velocity($self, data, vel)\nWrites 3 values per world: the angular velocity, base frame.",
      [](DofKinematics& dofs, Starts s, std::span<const float> v) { copy_in(dofs.dof_vel, s.vel + 3, v); },
      no_checks);
  // The result depends on the rotation at the time of the call, so a new rotation should be set
  // first. Calling set_rotation afterwards keeps the stored local value and thereby changes the
  // world-frame angular velocity.
  def_setter(
      cls, "set_global_angular_velocity", "vel", 3,
      "set_global_angular_velocity($self, data, vel)\nWrites 3 values per world: a world-frame angular velocity,\n"
      "stored in the base frame through the world's current rotation (R(q)^T times the value).",
      [](DofKinematics& dofs, Starts s, std::span<const float> v) {
        const Eigen::Vector3f world(v[0], v[1], v[2]);
        // For a unit quaternion the conjugate is the inverse, which is why the rotation is
        // normalised first. With the base turned 90 degrees about z, a world value of (0, 1, 0) is
        // stored as (1, 0, 0), the reverse of get_global_angular_velocity.
        const Eigen::Vector3f local = unit_rotation(dofs.dof_pos, s.pos).conjugate() * world;
        std::copy_n(local.data(), 3, dofs.dof_vel.begin() + static_cast<std::ptrdiff_t>(s.vel + 3));
      },
      no_checks);
}

}  // namespace tarvensim_python::elements
