#pragma once

// One row of the joint panel: "{name}:" and a bar over the joint's range that shows its
// position and, while editing is allowed, sets it in the first world.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvenapp::ui::joint {

/// "{position:.3f} [{lower:.2f}~{upper:.2f}]", e.g. "0.000 [-inf~inf]".
std::string joint_value_text(float position, float lower, float upper);

/// The range the bar runs over: the joint's own, or (−∞, ∞) for one that no bar can
/// cover (lower > upper, or a NaN bound), which scene files may carry.
std::pair<float, float> joint_bar_range(float lower, float upper);

struct JointRow {
  std::string_view name;
  /// The joint's position limits (±∞ when unbounded), as stored.
  float lower = 0.0f;
  float upper = 0.0f;
  /// The bar may be dragged or edited.
  bool interactive = false;
  /// Rows drawn before this one in the frame; the bar's id is "joint_drag_{ordinal}".
  std::uint64_t ordinal = 0;
  const tarvensim_hl::model::apparent::ApparentJoint& joint;
  const tarvensim_core::model::scene::LowPhyScene& scene;
};

/// Draws the row showing `position`. When the bar changes it: sets `changed` and writes
/// the new position into `data`'s DOF positions at the joint's address. A joint whose
/// position is not one coordinate faults with "assertion failed: dof_pos.len() ==
/// addr.len"; a missing low-level joint or an address past the positions faults.
void draw_joint_row(const JointRow& row, float& position, bool& changed, tarvensim_core::data::InstanceState& data);

}  // namespace tarvenapp::ui::joint
