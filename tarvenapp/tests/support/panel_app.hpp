#pragma once

// A model panel under the headless GUI: the simulation frame over a simulator and an
// editor in a given play state, the panel's body drawn each frame in the test window
// (400 × 400 at the origin), the text it drew captured (ImGui's log), and a pointer
// that can drag.

#include <imgui.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app_framework/app/time.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/input/mouse.hpp"
#include "velkora_editor_testing/gui_app.hpp"
#include "tarvenapp_testing/gui_text_log.hpp"
#include "velkora_editor_testing/hover_item.hpp"
#include "tarvenapp/event/joint_values_changed.hpp"
#include "tarvenapp/update/multibody_simulate_plugin.hpp"
#include "tarvensim/tarvensim.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/view/view.hpp"

namespace tarvenapp_test {

using namespace tarvenapp_testing;

/// Where the panel body started and what it drew, in the last frame.
struct PanelFrame {
  ImVec2 origin{};
  /// The height of a line of widgets and the gap between lines.
  float line_height = 0.0f;
  float line_gap = 0.0f;
  std::string text;
  /// Width of "{name}:" labels and the horizontal gap after them.
  float item_gap = 0.0f;
};

/// `JointValuesChanged` messages read so far.
struct JointChangeCount {
  std::size_t cursor = 0;
  std::size_t seen = 0;
};

class PanelApp : public velkora_editor_testing::GuiApp {
 public:
  /// Frames of 10 ms; the panel is drawn from the first frame after construction;
  /// `configure` adds further plug-ins before it.
  PanelApp(tarvensim::TarvenSim sim, velkora_editor::editor::Editor editor,
           std::shared_ptr<const velkora_editor::view::View> view,
           const std::function<void(app_framework::app::App&)>& configure = {})
      : PanelApp(std::move(sim), std::move(editor), std::move(view), std::make_shared<JointChangeCount>(), configure) {}

  tarvensim::TarvenSim& sim() { return app.world().resource<tarvensim::TarvenSim>(); }
  const PanelFrame& frame() const { return *frame_; }
  /// The panel's vertical scroll, from the next frame.
  void scroll_to(float y) {
    *scroll_ = y;
    app.update();
  }

  /// The centre of the `row`-th line of widgets (rows of frame height) from the body's top,
  /// at `x` points from its left edge.
  ImVec2 row_point(int row, float x) const {
    const float pitch = frame_->line_height + frame_->line_gap;
    return ImVec2(frame_->origin.x + x, frame_->origin.y + row * pitch + frame_->line_height / 2);
  }

  /// Where the bar of a row labelled `label` starts: after the label and the gap.
  float bar_left(const char* label) {
    velkora_editor_testing::current_gui(*this);
    return ImGui::CalcTextSize(label).x + frame_->item_gap;
  }

  /// Press at `from`, move by `dx` in steps of 10 points, release: a frame each.
  void drag(ImVec2 from, float dx) {
    move_to(from);
    press(app_framework::input::ButtonState::Pressed);
    for (float moved = 0; moved < dx;) {
      moved = std::min(dx, moved + 10.0f);
      move_to(ImVec2(from.x + moved, from.y));
    }
    press(app_framework::input::ButtonState::Released);
  }

  /// `JointValuesChanged` messages the frames since the last call read (a frame reads
  /// those the frame before it wrote).
  std::size_t joint_changes() { return std::exchange(changes_->seen, 0); }

 private:
  PanelApp(tarvensim::TarvenSim sim, velkora_editor::editor::Editor editor,
           std::shared_ptr<const velkora_editor::view::View> view, std::shared_ptr<JointChangeCount> changes,
           const std::function<void(app_framework::app::App&)>& configure)
      : GuiApp([&](app_framework::app::App& app) {
          app.add_plugins(app_framework::app::TimePlugin{});
          app.world().resource<app_framework::app::TimeUpdateStrategy>().manual_step = std::chrono::milliseconds{10};
          app.add_plugins(tarvenapp::update::MultibodySimulatePlugin{});
          app.insert_resource(std::move(sim));
          app.insert_resource(std::move(editor));
          app.add_systems(app_framework::app::Update,
                          app_framework::app::system("count_joint_changes", [changes](app_framework::ecs::World& world) {
                            using Changes = app_framework::ecs::Messages<tarvenapp::event::JointValuesChanged>;
                            changes->seen += world.resource<Changes>().read(changes->cursor).size();
                          }));
          if (configure) configure(app);
        }),
        changes_(std::move(changes)) {
    *panel = [view = std::move(view), frame = frame_, scroll = scroll_](app_framework::ecs::World& world) {
      if (*scroll != ImGui::GetScrollY()) ImGui::SetScrollY(*scroll);
      frame->origin = ImGui::GetCursorScreenPos();
      frame->line_height = ImGui::GetFrameHeight();
      frame->line_gap = ImGui::GetStyle().ItemSpacing.y;
      frame->item_gap = ImGui::GetStyle().ItemSpacing.x;
      log_drawn_text_into(frame->text);
      velkora_editor::view::ViewDrawContext ctx{velkora_editor::view::ViewIdentity("test"),
                                                velkora_editor::view::ViewId(1), {}, {}, world};
      view->draw(ctx);
      ImGui::LogFinish();
    };
    app.update();
  }

  void press(app_framework::input::ButtonState state) {
    app.world().resource<app_framework::ecs::Messages<app_framework::input::MouseButtonInput>>().write(
        {app_framework::input::MouseButton::Left, state, window});
    app.update();
  }

  std::shared_ptr<PanelFrame> frame_ = std::make_shared<PanelFrame>();
  std::shared_ptr<float> scroll_ = std::make_shared<float>(0.0f);
  std::shared_ptr<JointChangeCount> changes_;
};

}  // namespace tarvenapp_test
