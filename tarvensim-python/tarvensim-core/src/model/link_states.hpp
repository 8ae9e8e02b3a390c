#pragma once

// Batch reads of link poses, rotation matrices and velocities.

#include <cstddef>
#include <vector>

#include <pybind11/pybind11.h>

#include "data/scene_data.hpp"
#include "model/scene_model.hpp"

namespace tarvensim_python::model {

/// What one row of a link getter holds.
enum class LinkRow {
  Pose,             // [x, y, z, qx, qy, qz, qw]
  Position,         // [x, y, z]
  Rotation,         // [qx, qy, qz, qw]
  RotationMatrix,   // 3 × 3, rows of the matrix taking link vectors to world vectors
  LinearVelocity,   // [vx, vy, vz]
  AngularVelocity,  // [wx, wy, wz]
  Velocity,         // linear, then angular
  State,            // pose, then linear and angular velocity
};

/// None: every link; otherwise the listed indices, in order, repeats kept. Raises
/// ValueError "link index {} is out of range (num_links = {})" for the first
/// index at or past `num_links`; bools (a mask) raise TypeError.
std::vector<std::size_t> resolve_link_indices(pybind11::handle indices, std::size_t num_links);

/// The rows of the selected links of every selected world, (*data.shape, N, row),
/// in a new array or in `out`.
pybind11::object get_link_rows(const PySceneModel& model, const data::PySceneData& data, pybind11::handle indices,
                               pybind11::handle out, LinkRow row);

/// The rows of one link (`link` < num_links) of every selected world,
/// (*data.shape, row), in a new array or in `out`.
pybind11::object get_one_link_rows(const PySceneModel& model, const data::PySceneData& data, std::size_t link,
                                   pybind11::handle out, LinkRow row);

}  // namespace tarvensim_python::model
