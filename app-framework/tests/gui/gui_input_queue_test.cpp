// What ImGui sees, frame by frame, of input that reaches the app faster than the frames:
// every press and release of a fast series, where it happened and with the modifiers
// held, at 200 ms a frame.

#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/window/window_plugin.hpp"

namespace {

using namespace app_framework;
using input::ButtonState;
using input::KeyCode;

/// One message from the window.
struct Move {
  float x, y;
};
// Carries no position: a press or release happens wherever the last Move left the pointer.
struct Left {
  ButtonState state;
};
struct Key {
  KeyCode code;
  ButtonState state;
};
using Event = std::variant<Move, Left, Key>;

constexpr Left press{ButtonState::Pressed}, release{ButtonState::Released};
constexpr Key ctrl_down{KeyCode::ControlLeft, ButtonState::Pressed}, ctrl_up{KeyCode::ControlLeft, ButtonState::Released};
constexpr Key e_down{KeyCode::KeyE, ButtonState::Pressed}, e_up{KeyCode::KeyE, ButtonState::Released};

/// What the GUI pass saw of the left button and the E key in one frame, as words:
/// "click@x,y" (a press), "double", "release@x,y"; "E" pressed, with "ctrl" when held.
std::string seen_this_frame() {
  // ImGui's IO belongs to the current context, so this has to run inside the GUI pass.
  const ImGuiIO& io = ImGui::GetIO();
  std::string words;
  const auto add = [&](const std::string& word) { words += (words.empty() ? "" : " ") + word; };
  const std::string at = fmt::format("@{},{}", io.MousePos.x, io.MousePos.y);
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) add("click" + at);
  if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) add("double");
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) add("release" + at);
  // The key code itself is ImGui's key index here. `false` leaves out ImGui's own key repeats, and
  // the modifier is read as it stands in this frame, not as it stood when the message arrived.
  if (ImGui::IsKeyPressed(static_cast<int>(KeyCode::KeyE), false)) add(io.KeyCtrl ? "ctrl E" : "E");
  return words;
}

// One entry of `seen` per frame, with an empty string for a frame that showed nothing. Its length
// sets how many updates are run.
struct Case {
  const char* what;
  /// The messages that arrive before each frame; frames without any follow to the end.
  std::vector<std::vector<Event>> arriving;
  std::vector<std::string> seen;
};

// A button or key changes at most once per frame, and later changes wait for following frames. So
// press, release, press, release in one frame take four frames to appear, each at the pointer
// position it had on arrival.
TEST(GuiInputQueue, EveryChangeOfAButtonOrKeyReachesImGuiInAFrameOfItsOwn) {
  // Double clicks go by when presses arrive, not by when ImGui sees them. Presses arriving 200 ms
  // apart make a double click although the second is seen in the third frame, 400 ms after the
  // first; presses that arrive 400 ms apart do not. With Control, the waiting release of Control
  // must not overtake the second E.
  const Case cases[] = {
      {"a press and its release in one frame", {{Move{10, 20}, press, release}}, {"click@10,20", "release@10,20", ""}},
      {"a double click in one frame",
       {{Move{30, 40}, press, release, press, release}},
       {"click@30,40", "release@30,40", "click@30,40 double", "release@30,40", ""}},
      {"a triple click in one frame: a double click, then a click",
       {{press, release, press, release, press, release}},
       {"click@1,1", "release@1,1", "click@1,1 double", "release@1,1", "click@1,1", "release@1,1"}},
      {"press, release, then a press in the next frame",
       {{press, release}, {press}, {release}},
       {"click@1,1", "release@1,1", "click@1,1 double", "release@1,1"}},
      {"two clicks 400 ms apart are two clicks",
       {{press, release}, {}, {press, release}},
       {"click@1,1", "release@1,1", "click@1,1", "release@1,1"}},
      {"a click where it was pressed and released, the pointer moving between",
       {{Move{10, 10}, press, Move{50, 60}, release, Move{70, 80}}},
       {"click@10,10", "release@50,60", ""}},
      {"left Control, E down and up, Control up, in one frame",
       {{ctrl_down, e_down, e_up, ctrl_up}},
       {"ctrl E", "", ""}},
      {"E with Control, twice in one frame",
       {{ctrl_down, e_down, e_up, e_down, e_up, ctrl_up}},
       {"ctrl E", "", "ctrl E", ""}},
      {"a held key's repeats are no new presses", {{e_down}, {e_down}, {e_down, e_up}}, {"E", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each case, so that no held button, waiting event or earlier click time carries
    // over.
    app::App app;
    window::WindowPlugin windows;
    windows.primary_window->resolution = window::WindowResolution::logical(640, 480);
    app.add_plugins(app::TimePlugin{}).add_plugins(input::InputPlugin{}).add_plugins(windows).add_plugins(gui::GuiPlugin{});
    // Every update advances the clock by 200 ms whatever the real time, which the double-click
    // cases depend on.
    app.insert_resource(app::TimeUpdateStrategy{std::chrono::milliseconds(200)});
    app.world().spawn(render::Camera{});
    // Shared between the recording system, which holds its own copy of the pointer, and the
    // comparison at the end.
    auto frames = std::make_shared<std::vector<std::string>>();
    app.add_systems(gui::GuiPrimaryContextPass, app::system("record", [frames] { frames->push_back(seen_this_frame()); }));
    // The primary window's entity is looked up after a first update has run.
    app.update();
    const ecs::Entity window = std::get<0>(ecs::query<ecs::Entity, ecs::With<window::PrimaryWindow>>(app.world()).single());
    // Puts the pointer at a known place, so cases without a Move report @1,1.
    app.world().resource<ecs::Messages<window::CursorMoved>>().write({window, {1, 1}});
    app.update();
    // Drops the two warm-up frames, so the first entry is the first frame of the case.
    frames->clear();

    for (std::size_t frame = 0; frame < c.seen.size(); ++frame) {
      // Frames past the end of `arriving` get no messages, but still run so that waiting changes
      // can come out.
      if (frame < c.arriving.size())
        for (const Event& event : c.arriving[frame]) {
          ecs::World& world = app.world();
          if (const auto* move = std::get_if<Move>(&event))
            world.resource<ecs::Messages<window::CursorMoved>>().write({window, {move->x, move->y}});
          else if (const auto* left = std::get_if<Left>(&event))
            world.resource<ecs::Messages<input::MouseButtonInput>>().write({input::MouseButton::Left, left->state, window});
          else if (const auto* key = std::get_if<Key>(&event))
            world.resource<ecs::Messages<input::KeyboardInput>>().write({key->code, std::monostate{}, key->state, window});
        }
      app.update();
    }
    EXPECT_EQ(*frames, c.seen);
  }
}

}  // namespace
