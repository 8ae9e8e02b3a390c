/*
 * Writes link poses, rotations and velocities of the selected worlds into NumPy arrays, for a set
 * of links or for one. Both entry points check that the data belongs to the model, build a viewer,
 * and pass a body that writes one world's chunk to build_array or fill_array. row_dims gives the
 * shape of a row and write_row its numbers, so the two switches must agree for each LinkRow. The
 * write helpers return the position after their last number, so rows follow one another without
 * offset arithmetic.
 */
#include "model/link_states.hpp"

#include <algorithm>
#include <array>
#include <span>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using tarvensim_core::data::InstanceState;

/// Numbers per link of each row kind, and the item dimensions after N.
std::vector<std::size_t> row_dims(LinkRow row) {
  // The product of the dimensions must equal the floats write_row stores: 3 × 3 = 9 for
  // RotationMatrix, 7 + 6 = 13 for State.
  switch (row) {
    case LinkRow::Pose:
      return {7};
    case LinkRow::Position:
      return {3};
    case LinkRow::Rotation:
      return {4};
    case LinkRow::RotationMatrix:
      return {3, 3};
    case LinkRow::LinearVelocity:
    case LinkRow::AngularVelocity:
      return {3};
    case LinkRow::Velocity:
      return {6};
    case LinkRow::State:
      return {13};
  }
  // With no default label, a compiler can warn when a new enumerator lacks a case; this return
  // serves values outside the enum.
  return {};
}

float* write_pose(float* at, const tarvensim_hl::model::Pose& pose) {
  const std::array<float, 7> values{pose.position.x(), pose.position.y(), pose.position.z(), pose.rotation.x(),
                                    pose.rotation.y(),  pose.rotation.z(), pose.rotation.w()};
  return std::ranges::copy(values, at).out;
}

/// `LinkView::get_vel` gives angular then linear; rows put linear first.
float* write_velocity(float* at, const std::array<float, 6>& vel, bool linear, bool angular) {
  // With both flags, [1, 2, 3, 4, 5, 6] becomes [4, 5, 6, 1, 2, 3]; with one flag, three numbers
  // are written and the position moves by three.
  if (linear) at = std::copy(vel.begin() + 3, vel.end(), at);
  if (angular) at = std::copy(vel.begin(), vel.begin() + 3, at);
  return at;
}

float* write_row(float* at, const tarvensim_hl::model::link::LinkView& link, const InstanceState& world, LinkRow row) {
  switch (row) {
    case LinkRow::Pose:
      return write_pose(at, link.get_pose(world));
    case LinkRow::Position: {
      const Eigen::Vector3f position = link.get_pose(world).position;
      return std::copy(position.data(), position.data() + 3, at);
    }
    case LinkRow::Rotation: {
      const Eigen::Quaternionf q = link.get_pose(world).rotation;
      const std::array<float, 4> values{q.x(), q.y(), q.z(), q.w()};
      return std::ranges::copy(values, at).out;
    }
    case LinkRow::RotationMatrix: {
      const auto& transforms = world.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms;
      // The stored rotation maps world vectors into the link frame: R is its transpose.
      const Eigen::Matrix3f r = link.get_transform_from_low(transforms).rotation.transpose();
      // Written element by element because Eigen matrices are column-major by default: copying
      // r.data() would give the transpose.
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) *at++ = r(i, j);
      }
      return at;
    }
    case LinkRow::LinearVelocity:
      return write_velocity(at, link.get_vel(world), true, false);
    case LinkRow::AngularVelocity:
      return write_velocity(at, link.get_vel(world), false, true);
    case LinkRow::Velocity:
      return write_velocity(at, link.get_vel(world), true, true);
    case LinkRow::State:
      // The inner call returns at + 7, so the velocity fills entries 7 to 12.
      return write_velocity(write_pose(at, link.get_pose(world)), link.get_vel(world), true, true);
  }
  return at;
}

}  // namespace

std::vector<std::size_t> resolve_link_indices(py::handle indices, std::size_t num_links) {
  if (indices.is_none()) {
    std::vector<std::size_t> all(num_links);
    for (std::size_t i = 0; i < num_links; ++i) all[i] = i;
    return all;
  }
  std::vector<std::size_t> listed = binding_kit::extract_index_list(indices, "indices", "link indices");
  for (const std::size_t index : listed) {
    // The index is unsigned, so one comparison covers the range.
    if (index >= num_links) {
      PyErr_SetString(PyExc_ValueError,
                      fmt::format("link index {} is out of range (num_links = {})", index, num_links).c_str());
      throw py::error_already_set();
    }
  }
  return listed;
}

py::object get_link_rows(const PySceneModel& model, const data::PySceneData& data, py::handle indices,
                         py::handle out, LinkRow row) {
  // Checked first, because link indices have meaning only for the model the data belongs to.
  require_same_model(model, data.model_uid);
  const tarvensim_hl::model::SceneTreeViewer viewer(model.model());
  const std::vector<std::size_t> links = resolve_link_indices(indices, model.num_links());
  // Two links with RotationMatrix give {2, 3, 3}, 18 floats per world. An empty index list gives N
  // = 0 and the body writes nothing.
  std::vector<std::size_t> item{links.size()};
  for (const std::size_t d : row_dims(row)) item.push_back(d);
  const auto body = [&](std::span<float> chunk, const InstanceState& world) {
    float* at = chunk.data();
    for (const std::size_t index : links) at = write_row(at, viewer.link(index), world, row);
  };
  if (out.is_none()) return data.build_array(std::move(item), body);
  return data.fill_array(out, std::move(item), body);
}

py::object get_one_link_rows(const PySceneModel& model, const data::PySceneData& data, std::size_t link,
                             py::handle out, LinkRow row) {
  require_same_model(model, data.model_uid);
  const tarvensim_hl::model::SceneTreeViewer viewer(model.model());
  // Looked up once and used for all worlds, since the world is passed in with each read.
  const auto view = viewer.link(link);
  const auto body = [&](std::span<float> chunk, const InstanceState& world) { write_row(chunk.data(), view, world, row); };
  if (out.is_none()) return data.build_array(row_dims(row), body);
  return data.fill_array(out, row_dims(row), body);
}

}  // namespace tarvensim_python::model
