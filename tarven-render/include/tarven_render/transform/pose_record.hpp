#pragma once

// The pose record that link and camera poses travel in: seven floats, the position
// x, y, z, then the rotation quaternion x, y, z, w (scalar last).

#include <array>

#include "tarvensim_hl/model/pose.hpp"

namespace tarven_render::transform {

using PoseRecord = std::array<float, 7>;

/// (p.x, p.y, p.z, q.x, q.y, q.z, q.w) of `pose`.
PoseRecord pose_record(const tarvensim_hl::model::Pose& pose);

/// The pose of a record, its quaternion used as given (not normalised).
tarvensim_hl::model::Pose pose_of(const PoseRecord& record);

}  // namespace tarven_render::transform
