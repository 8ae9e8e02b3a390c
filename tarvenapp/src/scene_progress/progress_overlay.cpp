/*
 * Shows the progress of a scene switch as a panel at the lower edge of a 2-D camera's view, with a
 * title, a percentage, a bar and a message. The systems share the `SceneSwitchProgressState`
 * resource and read it unconditionally, so they may run only while it exists. The tick moves the
 * displayed progress, the next system builds the entity tree, and the two after it copy the state
 * into nodes found by their marker components. Removal comes last, once the tree has been hidden;
 * the tree stays and serves the next switch.
 */
#include "progress_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app_framework/app/time.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/node.hpp"
#include "tarvenapp/scene_progress/scene_switch_progress.hpp"
#include "velkora_editor/style/editor_fonts.hpp"

namespace tarvenapp::scene_progress {

namespace af = app_framework;
namespace ui = af::ui;

namespace {

// The colours in this file are written as sRGB components with alpha and converted here to the
// linear values the renderer's type holds.
af::render::LinearRgba srgba(float r, float g, float b, float a) { return af::render::LinearRgba::from_srgba({r, g, b, a}); }

const af::render::LinearRgba kFillColor = srgba(0.22f, 0.64f, 0.86f, 1);
const af::render::LinearRgba kFailedFillColor = srgba(0.88f, 0.28f, 0.24f, 1);

/// The overlay's texts are at the editor's normal text size, as the panels around it.
ui::Text text_of(af::render::LinearRgba color) {
  // The string stays empty here; `set_text` fills it when the content is synchronised.
  ui::Text text;
  text.font_size = velkora_editor::style::proportional_font_size;
  text.color = color;
  return text;
}

/// A text line's height: the editor's text size at the UI's default line height.
const float kLineHeight = velkora_editor::style::proportional_font_size * ui::Text{}.line_height;

/// Root, panel, header (title, percent), bar track with its fill, message.
void spawn_overlay(af::ecs::World& world, af::ecs::Entity camera) {
  // The root covers the whole target and is placed absolutely, so it does not push other nodes
  // aside. A column justified to its end puts the panel at the bottom, 24 px above the edge. It
  // starts hidden until the visibility system shows it.
  ui::Node root;
  root.display = ui::Display::None;
  root.position_type = ui::PositionType::Absolute;
  root.left = ui::Px{0}, root.top = ui::Px{0};
  root.width = ui::Percent{100}, root.height = ui::Percent{100};
  root.padding = {ui::Px{24}, ui::Px{24}, ui::Px{0}, ui::Px{24}};
  root.flex_direction = ui::FlexDirection::Column;
  root.align_items = ui::AlignItems::Center;
  root.justify_content = ui::JustifyContent::End;
  const af::ecs::Entity overlay = world.spawn(root, ui::UiTargetCamera{camera}, SceneSwitchProgressOverlay{});

  ui::Node panel;
  // The percentage holds between the two limits: a parent 800 px wide gives 432 px, while one of
  // 1400 px would give 756 and is held at 560.
  panel.width = ui::Percent{54};
  panel.min_width = ui::Px{320};
  panel.max_width = ui::Px{560};
  // Padding, the header, the bar and the message line with the gaps between them.
  panel.height = ui::Px{10 + kLineHeight + 7 + 5 + 7 + kLineHeight + 10};
  panel.padding = {ui::Px{16}, ui::Px{16}, ui::Px{10}, ui::Px{10}};
  panel.flex_direction = ui::FlexDirection::Column;
  panel.justify_content = ui::JustifyContent::Center;
  // This gap is the 7 that appears twice in the height sum above, and the 5 there is the track's
  // height, so a change has to be made in both places. With text lines of 20 px the sum is 79.
  panel.gap = 7;
  ui::BoxShadow shadow;
  shadow.color = srgba(0, 0, 0, 0.35f);
  shadow.offset_y = 8, shadow.blur = 18;
  const af::ecs::Entity card = world.spawn(panel, ui::BorderRadius{8}, ui::BackgroundColor{srgba(0.03f, 0.05f, 0.06f, 0.88f)},
                                           shadow, af::transform::ChildOf{overlay});

  // The title and the percentage sit at opposite ends of the row, whose fixed height holds even
  // while both texts are empty.
  ui::Node header;
  header.width = ui::Percent{100}, header.height = ui::Px{kLineHeight};
  header.flex_direction = ui::FlexDirection::Row;
  header.align_items = ui::AlignItems::Center;
  header.justify_content = ui::JustifyContent::SpaceBetween;
  header.gap = 16;
  const af::ecs::Entity row = world.spawn(header, af::transform::ChildOf{card});
  world.spawn(ui::Node{}, text_of(srgba(1, 1, 1, 1)), SceneSwitchProgressTitle{}, af::transform::ChildOf{row});
  world.spawn(ui::Node{}, text_of(srgba(0.82f, 0.88f, 0.91f, 1)), SceneSwitchProgressPercent{},
              af::transform::ChildOf{row});

  ui::Node track;
  track.width = ui::Percent{100}, track.height = ui::Px{5};
  const af::ecs::Entity bar = world.spawn(track, ui::BorderRadius{4}, ui::BackgroundColor{srgba(0.17f, 0.21f, 0.24f, 0.95f)},
                                          af::transform::ChildOf{card});
  // The fill is a child of the track, so its width in percent is the progress itself; it is the
  // only size that changes after the build.
  ui::Node fill;
  fill.width = ui::Percent{0}, fill.height = ui::Percent{100};
  world.spawn(fill, ui::BorderRadius{4}, ui::BackgroundColor{kFillColor}, SceneSwitchProgressFill{},
              af::transform::ChildOf{bar});

  world.spawn(ui::Node{}, text_of(srgba(0.73f, 0.79f, 0.83f, 1)), SceneSwitchProgressMessage{},
              af::transform::ChildOf{card});
}

// Gives the first entity carrying the marker, or none. The callers rely on the overlay being built
// once, so that each marker sits on one entity.
template <class Marker>
std::optional<af::ecs::Entity> first_of(af::ecs::World& world) {
  const std::vector<af::ecs::Entity> found = af::ecs::query<af::ecs::Entity, af::ecs::With<Marker>>(world).entities();
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Does nothing while the overlay has not been built, for example when there is no 2-D camera yet.
// A value equal to the one shown is not written again.
template <class Marker>
void set_text(af::ecs::World& world, std::string_view value) {
  const std::optional<af::ecs::Entity> entity = first_of<Marker>(world);
  if (!entity) return;
  auto text = world.get_mut<ui::Text>(*entity);
  if (text && text->read().text != value) (*text)->text = std::string(value);
}

}  // namespace

void tick_progress_display(af::ecs::World& world) {
  auto& state = world.resource<SceneSwitchProgressState>();
  const float dt = static_cast<float>(world.resource<af::app::Time>().delta_secs());
  // A failure keeps the ready timer from running, so a failed switch does not finish by itself and
  // its message stays on screen.
  if (!state.failure && state.stage == kReadyStage) {
    state.displayed_progress = 1.0f;
    if (state.ready_timer_started) {
      state.ready_elapsed += dt;
    } else {
      // The first ready frame only starts the timer, so a long frame spent on spawning does not
      // use up the time the full bar is shown. Frames of 2.0, 0.2, 0.2 and 0.2 s give 0, 0.2, 0.4
      // and 0.6 s elapsed.
      state.ready_elapsed = 0;
      state.ready_timer_started = true;
    }
    return;
  }
  // Closes 3.5 times the remaining distance per second, never slower than 0.28 per
  // second, and stops at the target.
  const float target = stage_target(state.stage);
  // A target below the bar leaves it where it is, so it does not run backwards. From 0.045 toward
  // 0.18 with a frame of 0.1 s, the step is 0.135 × 3.5 × 0.1 = 0.04725, giving 0.09225. With only
  // 0.02 left the step would be 0.028, and the minimum stops it at the target.
  if (target > state.displayed_progress)
    state.displayed_progress =
        std::min(target, state.displayed_progress + std::max(target - state.displayed_progress, 0.08f) * 3.5f * dt);
}

void ensure_progress_overlay(af::ecs::World& world) {
  if (first_of<SceneSwitchProgressOverlay>(world)) return;
  const std::vector<af::ecs::Entity> cameras =
      af::ecs::query<af::ecs::Entity, af::ecs::With<af::render::Camera>, af::ecs::Without<af::render::Camera3d>>(world)
          .entities();
  // Without a camera nothing is built, and the next frame tries again for as long as the switch
  // lasts.
  if (cameras.empty()) return;
  spawn_overlay(world, cameras.front());
}

// Has to run before the state is removed. On the frame the switch finishes the resource still
// exists and the tree is hidden here; were it removed first, this system would be skipped and the
// overlay would stay visible.
void update_progress_overlay_visibility(af::ecs::World& world) {
  const ui::Display display =
      world.resource<SceneSwitchProgressState>().finished() ? ui::Display::None : ui::Display::Flex;
  for (af::ecs::Entity root : af::ecs::query<af::ecs::Entity, af::ecs::With<SceneSwitchProgressOverlay>>(world).entities()) {
    auto node = world.get_mut<ui::Node>(root);
    if (node && node->read().display != display) (*node)->display = display;
  }
}

void sync_progress_overlay_content(af::ecs::World& world) {
  // A copy, because the world is written below while the message still views the failure text held
  // by the state.
  const SceneSwitchProgressState state = world.resource<SceneSwitchProgressState>();
  const float p = std::clamp(state.displayed_progress, 0.0f, 1.0f);
  if (const std::optional<af::ecs::Entity> fill = first_of<SceneSwitchProgressFill>(world)) {
    if (auto node = world.get_mut<ui::Node>(*fill)) (*node)->width = ui::Percent{p * 100};
    // Written in both cases, as the same fill entity serves later switches and must lose the
    // failure colour again.
    if (auto background = world.get_mut<ui::BackgroundColor>(*fill))
      (*background)->color = state.failure ? kFailedFillColor : kFillColor;
  }
  set_text<SceneSwitchProgressTitle>(world, progress_title(state));
  // Only the text is rounded: a progress of 0.667 reads "67%" while the bar is 66.7 percent wide.
  set_text<SceneSwitchProgressPercent>(world, fmt::format("{}%", static_cast<int>(std::lround(p * 100))));
  set_text<SceneSwitchProgressMessage>(world, state.failure ? std::string_view(*state.failure) : stage_message(state.stage));
}

// Removing the resource is what ends a switch: the run conditions then keep the overlay's systems
// idle until another one starts.
void remove_finished_progress_state(af::ecs::World& world) {
  if (world.resource<SceneSwitchProgressState>().finished()) world.remove_resource<SceneSwitchProgressState>();
}

}  // namespace tarvenapp::scene_progress
