/*
 * Draws one joint's name and drag bar, and stores an edited position in the instance's
 * DofKinematics. Without an edit it returns early and touches neither the flag nor the data.
 * `changed` is raised but never cleared here, so a caller can pass the same flag through many
 * rows.
 */
#include "tarvenapp/ui/joint/joint_row.hpp"

#include <imgui.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "render_toolkit/ui/draggable_progress_bar.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace tarvenapp::ui::joint {

// For 0.5 with limits -1 and 1 the text is "0.500 [-1.00~1.00]".
std::string joint_value_text(float position, float lower, float upper) {
  return fmt::format("{:.3f} [{:.2f}~{:.2f}]", position, lower, upper);
}

// A lower limit above the upper one stands for no limit: (1, -1) gives minus to plus infinity.
// Equal limits are kept, and a NaN limit fails the comparison and also gives the infinite range.
std::pair<float, float> joint_bar_range(float lower, float upper) {
  if (lower <= upper) return {lower, upper};
  constexpr float inf = std::numeric_limits<float>::infinity();
  return {-inf, inf};
}

void draw_joint_row(const JointRow& row, float& position, bool& changed, tarvensim_core::data::InstanceState& data) {
  ImGui::TextUnformatted(fmt::format("{}:", row.name).c_str());
  ImGui::SameLine();
  // The bar uses this adjusted range, while its text shows the limits as the row holds them.
  const auto [lower, upper] = joint_bar_range(row.lower, row.upper);
  const bool edited = render_toolkit::ui::DraggableProgressBar(position, lower, upper)
                          .text(joint_value_text(position, row.lower, row.upper))
                          .width(150)
                          .id(fmt::format("joint_drag_{}", row.ordinal))
                          .speed(1.0f)
                          .interactive(row.interactive)
                          .show();
  if (!edited) return;
  changed = true;
  if (!row.joint.low_joint) tarven_utils::fault("joint without a low-level joint has no position to set");
  const auto& low = tarven_utils::at_checked(row.scene.joints.joints, *row.joint.low_joint);
  // A single value is written below, so the joint must have exactly one coordinate.
  if (low.pos_count() != 1) tarven_utils::fault("assertion failed: dof_pos.len() == addr.len");
  using tarvensim_core::data::kinematics::DofKinematics;
  auto* kinematics = data.try_get_mut<DofKinematics>();
  if (kinematics == nullptr)
    tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<DofKinematics>());
  const float value = position;
  kinematics->set_pos(low.dof_pos_start, {&value, 1});
}

}  // namespace tarvenapp::ui::joint
