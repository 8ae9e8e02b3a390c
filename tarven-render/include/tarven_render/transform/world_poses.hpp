#pragma once

// Link and camera poses of the client's worlds as the service's visuals take them.

#include <span>
#include <vector>

#include "tarven_render/transform/pose_record.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarven_render::transform {

/// Appends one record per link of `viewer`'s model, in model link order. A link's
/// world transform W (the world's `GlobalTransforms` entry E, r, composed with the
/// link's fixed local frame when it has one) gives the position r and, as the link's
/// orientation, the conjugate of the quaternion of E, from the conversion that
/// branches first on a positive trace, then on the largest diagonal element; it is
/// not renormalised.
void append_link_poses(const tarvensim_hl::model::SceneTreeViewer& viewer,
                       const tarvensim_core::data::InstanceState& world, std::vector<PoseRecord>& poses);

/// Every camera pose of every world, world-major, in model camera order. A world
/// without `CameraData` faults with "Data not found: ...".
std::vector<PoseRecord> get_camera_poses(std::span<const tarvensim_core::data::InstanceState* const> worlds);

}  // namespace tarven_render::transform
