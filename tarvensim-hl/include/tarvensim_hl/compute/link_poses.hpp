#pragma once

// World poses of the user links in the reference configuration.

#include <vector>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/pose.hpp"

namespace tarvensim_hl::compute {

/// Per user link, in link order: pose_i = pose_parent * local_i (identity base for a
/// root). Joints do not enter: every joint stands at its reference position. A parent
/// that does not precede its child faults.
std::vector<model::Pose> compute_link_poses(const model::apparent::ApparentModel& apparent);

}  // namespace tarvensim_hl::compute
