#include "tarven_render/input/input.hpp"

#include <gtest/gtest.h>

#include "tarven_render/event_buffer/event_buffer.hpp"

namespace tarven_render::input {
namespace {

using app_framework::input::KeyCode;
using app_framework::input::MouseButton;

TEST(Input, ClearEndsThePeriodButKeepsHeldButtonsAndToggleValues) {
  Input input;
  input.keyboard.press(KeyCode::KeyW);
  input.keyboard.press(KeyCode::KeyQ);
  input.keyboard.release(KeyCode::KeyQ);
  input.mouse.press(MouseButton::Left);
  input.ctrl_events.clicked.insert(3);
  input.ctrl_events.changed[4] = true;
  input.inspector_state.values[4] = true;
  input.mouse_ray = app_framework::picking::Ray3d{};

  input.clear();

  EXPECT_EQ(input.keyboard.get_pressed(), (std::set<KeyCode>{KeyCode::KeyW}));
  EXPECT_TRUE(input.keyboard.get_just_pressed().empty());
  EXPECT_TRUE(input.keyboard.get_just_released().empty());
  EXPECT_TRUE(input.mouse.pressed(MouseButton::Left));
  EXPECT_FALSE(input.mouse.just_pressed(MouseButton::Left));
  EXPECT_EQ(input.ctrl_events, velkora_editor::inspector::InspectorEvents{});
  EXPECT_EQ(input.inspector_state.values, (std::map<std::uint64_t, bool>{{4, true}}));
  EXPECT_FALSE(input.mouse_ray.has_value());
}

TEST(EventBuffer, HoldsOneValuePerTypeUntilCleared) {
  event_buffer::EventBuffer events;
  EXPECT_EQ(events.get<int>(), nullptr);
  events.insert(1);
  events.insert(2);
  events.insert(std::string("text"));
  ASSERT_NE(events.get<int>(), nullptr);
  EXPECT_EQ(*events.get<int>(), 2);
  EXPECT_EQ(*events.get<std::string>(), "text");
  events.clear();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(events.get<std::string>(), nullptr);
}

}  // namespace
}  // namespace tarven_render::input
