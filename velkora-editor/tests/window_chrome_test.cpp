#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/window_messages.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "tarven_utils/fault.hpp"
#include "velkora_editor/window_chrome/window_chrome.hpp"

namespace velkora_editor_test {
namespace {

namespace af = app_framework;
namespace ecs = af::ecs;
namespace chrome = velkora_editor::window_chrome;
using af::window::Window;

/// A primary window without a system window, the chrome's resources and the messages.
struct ChromeApp {
  ChromeApp() {
    app.add_plugins(af::input::InputPlugin{}).add_plugins(af::window::WindowPlugin{});
    app.insert_resource(chrome::WindowChrome{});
    app.insert_resource(chrome::NativeWindowChromeState{});
    primary = std::get<0>(ecs::query<ecs::Entity, ecs::With<af::window::PrimaryWindow>>(app.world()).single());
  }
  ecs::World& world() { return app.world(); }
  const Window& window(ecs::Entity e) { return *world().get<Window>(e); }
  std::size_t closes() {
    std::size_t cursor = 0;
    return world().resource<ecs::Messages<af::window::WindowCloseRequested>>().read(cursor).size();
  }
  std::vector<af::input::MouseButtonInput> buttons() {
    std::size_t cursor = 0;
    std::vector<af::input::MouseButtonInput> out;
    for (const auto* b : world().resource<ecs::Messages<af::input::MouseButtonInput>>().read(cursor)) out.push_back(*b);
    return out;
  }
  bool maximized_state() { return world().resource<chrome::NativeWindowChromeState>().maximized; }

  af::app::App app;
  ecs::Entity primary;
};

constexpr chrome::WindowAction kActions[] = {chrome::WindowAction::Restore, chrome::WindowAction::Maximize,
                                             chrome::WindowAction::Close, chrome::WindowAction::Minimize,
                                             chrome::WindowAction::StartDrag};

TEST(WindowChrome, WithoutOrWithTwoPrimaryWindowsEveryRequestIsIgnored) {
  const std::function<void(ChromeApp&)> setups[] = {
      [](ChromeApp& a) { a.world().remove<af::window::PrimaryWindow>(a.primary); },
      [](ChromeApp& a) { a.world().spawn(Window{}, af::window::PrimaryWindow{}); },
  };
  for (const auto& setup : setups) {
    ChromeApp app;
    setup(app);
    for (const chrome::WindowAction action : kActions) chrome::request_action(app.world(), action);
    for (const ecs::Entity e : ecs::query<ecs::Entity, ecs::With<Window>>(app.world()).entities()) {
      EXPECT_FALSE(app.window(e).maximize_request || app.window(e).minimize_request || app.window(e).drag_move_request);
    }
    EXPECT_EQ(app.closes(), 0u);
    EXPECT_TRUE(app.buttons().empty());
    EXPECT_FALSE(app.maximized_state());
    EXPECT_EQ(chrome::snapshot(app.world()), std::nullopt);
  }
}

TEST(WindowChrome, RequestsReachThePrimaryWindow) {
  ChromeApp app;
  chrome::request_action(app.world(), chrome::WindowAction::Maximize);
  EXPECT_EQ(app.window(app.primary).maximize_request, true);
  EXPECT_TRUE(app.maximized_state());
  chrome::request_action(app.world(), chrome::WindowAction::Minimize);
  EXPECT_EQ(app.window(app.primary).minimize_request, true);
  chrome::request_action(app.world(), chrome::WindowAction::Restore);
  EXPECT_EQ(app.window(app.primary).maximize_request, false);
  EXPECT_FALSE(app.maximized_state());
  chrome::request_action(app.world(), chrome::WindowAction::Close);
  EXPECT_EQ(app.closes(), 1u);
}

TEST(WindowChrome, StartDragOnAMaximisedWindowRestoresItAndQueuesTheRelease) {
  ChromeApp app;
  app.world().resource<chrome::NativeWindowChromeState>().maximized = true;
  chrome::request_action(app.world(), chrome::WindowAction::StartDrag);
  EXPECT_FALSE(app.maximized_state());
  EXPECT_EQ(app.window(app.primary).maximize_request, false);
  EXPECT_TRUE(app.window(app.primary).drag_move_request);
  const std::vector<af::input::MouseButtonInput> buttons = app.buttons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].button, af::input::MouseButton::Left);
  EXPECT_EQ(buttons[0].state, af::input::ButtonState::Released);
  EXPECT_EQ(buttons[0].window, app.primary);
}

TEST(WindowChrome, TheSnapshotCopiesTheWindowAndIsNoneWithBothFlagsOff) {
  ChromeApp app;
  Window& w = **app.world().get_mut<Window>(app.primary);
  w.title = "Editor";
  w.focused = true;
  app.world().resource<chrome::NativeWindowChromeState>().maximized = true;
  app.world().resource<chrome::WindowChrome>().undecorated = true;
  const std::optional<chrome::WindowChromeSnapshot> shot = chrome::snapshot(app.world());
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->title, "Editor");
  EXPECT_TRUE(shot->maximized && shot->focused && shot->undecorated && shot->windowed);
  (*app.world().get_mut<Window>(app.primary))->mode = af::window::WindowMode::BorderlessFullscreen;
  EXPECT_FALSE(chrome::snapshot(app.world())->windowed);
  app.world().resource<chrome::WindowChrome>() = {false, false};
  EXPECT_EQ(chrome::snapshot(app.world()), std::nullopt);
}

TEST(WindowChrome, ThePluginAppliesUndecoratedAsTheWindowsDecorations) {
  for (const bool undecorated : {false, true}) {
    af::app::App app;
    app.add_plugins(af::window::WindowPlugin{}).add_plugins(chrome::WindowChromePlugin{});
    app.world().resource<chrome::WindowChrome>().undecorated = undecorated;
    app.finish();
    const ecs::Entity primary =
        std::get<0>(ecs::query<ecs::Entity, ecs::With<af::window::PrimaryWindow>>(app.world()).single());
    EXPECT_EQ(app.world().get<Window>(primary)->decorations, !undecorated);
  }
}

TEST(WindowChrome, FinishingWithoutWindowChromeFaults) {
  af::app::App app;
  app.add_plugins(af::window::WindowPlugin{}).add_plugins(chrome::WindowChromePlugin{});
  app.world().remove_resource<chrome::WindowChrome>();
  try {
    app.finish();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "primary window configuration system should be valid");
  }
}

}  // namespace
}  // namespace velkora_editor_test
