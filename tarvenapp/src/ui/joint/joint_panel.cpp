/*
 * Draws a position bar for each joint of the first simulation instance except ball joints. Each
 * position is read from DofKinematics into a local, and draw_joint_row writes an edit back to the
 * instance and raises the shared `changed` flag. After the loop a single message announces all the
 * edits of the frame.
 */
#include "tarvenapp/ui/joint/joint_panel.hpp"

#include <string>

#include <fmt/format.h>

#include "../writable_sim.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvenapp/event/joint_values_changed.hpp"
#include "tarvenapp/ui/joint/joint_row.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::joint {
namespace {

// A missing message store is logged rather than treated as a fault. The new positions are already
// written by then, so only the announcement is lost.
void announce_joint_change(app_framework::ecs::World& world) {
  using Changes = app_framework::ecs::Messages<event::JointValuesChanged>;
  if (!world.contains_resource<Changes>()) {
    TARVEN_LOG_ERROR("tarvenapp::ui::joint", "Message not initialized: tarvenapp::event::JointValuesChanged");
    return;
  }
  world.resource<Changes>().write(event::JointValuesChanged{});
}

}  // namespace

// Bars can be dragged in the Editor state, or in any play state while paused. During an unpaused
// run they only display.
bool joint_bars_editable(const velkora_editor::editor::Editor& editor) {
  return editor.play_state == velkora_editor::editor::PlayState::Editor || editor.paused;
}

void Joint::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<Joint>(app, default_title, false);
}

void Joint::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  using tarvensim_core::data::kinematics::DofKinematics;
  using velkora_scene_descriptor::multibody::joint::JointType;
  const bool interactive =
      joint_bars_editable(app_framework::ecs::named_resource<velkora_editor::editor::Editor>(ctx.world));
  tarvensim::TarvenSim& sim = writable_sim(ctx.world);
  // The emptiness test must precede front(), which is undefined on an empty container.
  if (!sim.model || sim.instances.instances.empty()) return;
  const tarvensim_hl::model::SceneTreeViewer viewer(*sim.model);
  tarvensim_core::data::InstanceState& data = sim.instances.instances.front().state;

  // Counts the bars drawn, not the joints of the model. With a hinge, a ball joint and a second
  // hinge, the hinges get 0 and 1. The number goes into the widget's ID and into the fallback
  // name, so an unnamed second hinge reads "Joint 1".
  std::uint64_t ordinal = 0;
  bool changed = false;
  for (const auto& joint : viewer.apparent().joints) {
    // A ball joint's four coordinates have no bar.
    if (joint.joint.type_ == JointType::Ball) continue;
    // Checked before the index is dereferenced on the next line.
    if (!joint.low_joint) tarven_utils::fault("joint without a low-level joint has no position to show");
    const auto& low = tarven_utils::at_checked(viewer.scene().joints.joints, *joint.low_joint);
    // A copy of the single coordinate at the joint's start offset; dragging the bar changes this
    // local first.
    float position = tarven_utils::at_checked(data.get<DofKinematics>().dof_pos, low.dof_pos_start);
    const std::string name = joint.joint.name ? *joint.joint.name : fmt::format("Joint {}", ordinal);
    const JointRow row{.name = name,
                       .lower = joint.joint.pos_limit.lower,
                       .upper = joint.joint.pos_limit.upper,
                       .interactive = interactive,
                       .ordinal = ordinal,
                       .joint = joint,
                       .scene = viewer.scene()};
    draw_joint_row(row, position, changed, data);
    ++ordinal;
  }
  if (changed) announce_joint_change(ctx.world);
}

}  // namespace tarvenapp::ui::joint
