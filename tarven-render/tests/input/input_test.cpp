/*
 * Checks how the client's `Input` gathers service records over a period, the time between two
 * `clear` calls. Key, mouse and control records are merged into it, either directly or through
 * service events that look the state up in the registry. What is held and what the toggles show
 * outlives a period, while presses, releases, clicks and the mouse ray do not. The last test
 * covers the separate `EventBuffer`, which the events also receive.
 */
#include "tarven_render/input/input.hpp"

#include <gtest/gtest.h>

#include "support/fault_of.hpp"
#include "tarven_render/event_buffer/event_buffer.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"
#include "tarven_render/service/service_events.hpp"

namespace tarven_render::input {
namespace {

using app_framework::input::KeyCode;
using app_framework::input::MouseButton;

// Fills every kind of record first, so that one `clear` shows what is dropped and what stays.
TEST(Input, ClearEndsThePeriodButKeepsHeldButtonsAndToggleValues) {
  Input input;
  input.keyboard.press(KeyCode::KeyW);
  input.keyboard.press(KeyCode::KeyQ);
  // Q goes down and up before the clear, so it is in both edge sets but not held. W stays down and
  // must survive.
  input.keyboard.release(KeyCode::KeyQ);
  input.mouse.press(MouseButton::Left);
  input.ctrl_events.clicked.insert(3);
  input.ctrl_events.changed[4] = true;
  // The same toggle is set as a change and as a value, since the clear must forget the change and
  // keep the value.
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

using Keys = app_framework::input::ButtonInput<KeyCode>;

/// One service frame's key record: `held` down now, `released` held before and gone up
/// this frame, `tapped` pressed and released within it.
Keys frame_keys(std::initializer_list<KeyCode> held, std::initializer_list<KeyCode> released = {},
                std::initializer_list<KeyCode> tapped = {}) {
  Keys keys;
  // The released keys must count as held from before: they are pressed, the clear forgets that
  // edge but keeps them down, and the release then leaves just the release edge.
  for (KeyCode key : released) keys.press(key);
  keys.clear();
  for (KeyCode key : released) keys.release(key);
  for (KeyCode key : tapped) {
    // No clear comes between the two calls, so the key ends up in both edge sets and is not held.
    keys.press(key);
    keys.release(key);
  }
  // Held keys come last, so a key that is also in `tapped` ends down: press, release, press leaves
  // it held with both edges set.
  for (KeyCode key : held) keys.press(key);
  return keys;
}

TEST(Input, KeyRecordsOfSeveralFramesMergeIntoOnePeriod) {
  struct Case {
    const char* name;
    // The outer list is one entry per period, the inner one the frames recorded in that period.
    std::vector<std::vector<Keys>> periods;  // service frames between two syncs
    std::set<KeyCode> pressed, just_pressed, just_released;
  };
  // The expected sets describe the input after the last period. A held key is pressed anew in
  // every built frame, so its frame edge alone cannot count as a press: in the three-sync case A
  // is already down in the second period and gives no new edge. In the fourth case A is also
  // already down, but the frame holds a release as well, so it did go up and down again and both
  // edges are expected.
  const Case cases[] = {
      {"pressed and released between two syncs",
       {{frame_keys({KeyCode::KeyA}), frame_keys({}, {KeyCode::KeyA})}},
       {},
       {KeyCode::KeyA},
       {KeyCode::KeyA}},
      {"held over three syncs is just pressed after the first only",
       {{frame_keys({KeyCode::KeyA})}, {frame_keys({KeyCode::KeyA})}, {frame_keys({KeyCode::KeyA})}},
       {KeyCode::KeyA},
       {},
       {}},
      {"a tap within one frame is just pressed and just released",
       {{frame_keys({}, {}, {KeyCode::KeyB})}},
       {},
       {KeyCode::KeyB},
       {KeyCode::KeyB}},
      {"held, then up and down again within one frame",
       {{frame_keys({KeyCode::KeyA})}, {frame_keys({KeyCode::KeyA}, {}, {KeyCode::KeyA})}},
       {KeyCode::KeyA},
       {KeyCode::KeyA},
       {KeyCode::KeyA}},
      {"two taps in two frames of one period",
       {{frame_keys({}, {}, {KeyCode::KeyC}), frame_keys({}, {}, {KeyCode::KeyC})}},
       {},
       {KeyCode::KeyC},
       {KeyCode::KeyC}},
      {"held, then released in the next period",
       {{frame_keys({KeyCode::KeyA})}, {frame_keys({}, {KeyCode::KeyA})}},
       {},
       {},
       {KeyCode::KeyA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    for (const auto& period : c.periods) {
      // Starts a period: edges of the last one go, held keys stay and decide whether the next
      // record is a new press.
      input.clear();
      for (const Keys& frame : period) input.record_keyboard(frame);
    }
    EXPECT_EQ(input.keyboard.get_pressed(), c.pressed);
    EXPECT_EQ(input.keyboard.get_just_pressed(), c.just_pressed);
    EXPECT_EQ(input.keyboard.get_just_released(), c.just_released);
  }
}

TEST(Input, MouseRecordsMergeLikeKeys) {
  app_framework::input::ButtonInput<MouseButton> down;
  down.press(MouseButton::Right);
  Input input;
  input.record_mouse(down);
  // The second record finds the button already down and must neither drop nor double the press
  // edge of the first.
  input.record_mouse(down);
  EXPECT_EQ(input.mouse.get_just_pressed(), (std::set<MouseButton>{MouseButton::Right}));
  EXPECT_TRUE(input.keyboard.get_pressed().empty());
}

TEST(Input, ControlEventsKeepTheLaterToggleAndLastOnePeriodForClicks) {
  velkora_editor::inspector::InspectorEvents first;
  first.clicked = {7};
  first.changed = {{9, true}};
  velkora_editor::inspector::InspectorEvents second;
  // Toggle 9 was turned on by the first record and is off here, so the later value must win.
  // Toggle 10 is new and is added beside it.
  second.changed = {{9, false}, {10, true}};
  Input input;
  input.record_ctrl_events(first);
  input.record_ctrl_events(second);
  EXPECT_EQ(input.ctrl_events.clicked, (std::set<std::uint64_t>{7}));
  EXPECT_EQ(input.ctrl_events.changed, (std::map<std::uint64_t, bool>{{9, false}, {10, true}}));
  // Each change is also written to the lasting values, which is why they match the changes until
  // the clear below.
  EXPECT_EQ(input.inspector_state.values, (std::map<std::uint64_t, bool>{{9, false}, {10, true}}));
  input.clear();
  EXPECT_TRUE(input.ctrl_events.clicked.empty());
  // Both toggles, 9 and 10, keep their values although their change events are gone.
  EXPECT_EQ(input.inspector_state.values.size(), 2u);
}

TEST(Input, ServiceEventsMergeIntoTheRegisteredInputInArrivalOrder) {
  framework::state::ClientStateRegistry states;
  ASSERT_TRUE(states.register_state(Input{}));
  event_buffer::EventBuffer buffer;
  app_framework::input::ButtonInput<MouseButton> left;
  left.press(MouseButton::Left);
  velkora_editor::inspector::InspectorEvents clicked;
  clicked.clicked = {5};
  // Two rays with different origins make it visible which of them is kept.
  app_framework::picking::Ray3d first, second;
  first.origin = {1, 0, 0};
  second.origin = {2, 0, 0};
  service::KeyboardInputUpdate(frame_keys({KeyCode::KeyA})).apply(states, buffer);
  service::MouseButtonInputUpdate(left).apply(states, buffer);
  service::MouseRayUpdate(first).apply(states, buffer);
  service::MouseRayUpdate(second).apply(states, buffer);
  service::InspectorUpdate(clicked).apply(states, buffer);
  const Input& input = states.require<Input>();
  EXPECT_TRUE(input.keyboard.just_pressed(KeyCode::KeyA));
  EXPECT_TRUE(input.mouse.just_pressed(MouseButton::Left));
  // An assertion, because the ray is dereferenced on the next line.
  ASSERT_TRUE(input.mouse_ray);
  EXPECT_EQ(input.mouse_ray->origin, second.origin) << "the later ray replaces the earlier";
  EXPECT_EQ(input.ctrl_events.clicked, (std::set<std::uint64_t>{5}));
}

TEST(Input, AnEventWithoutTheInputStateIsABrokenInvariant) {
  // The registry stays empty, so applying the event faults with the name of the type it looked up.
  framework::state::ClientStateRegistry states;
  event_buffer::EventBuffer buffer;
  EXPECT_EQ(testing::fault_of([&] { service::MouseRayUpdate({}).apply(states, buffer); }),
            "Type not found: tarven_render::input::Input");
}

TEST(EventBuffer, HoldsOneValuePerTypeUntilCleared) {
  event_buffer::EventBuffer events;
  // A type that was never inserted gives null, not a default value.
  EXPECT_EQ(events.get<int>(), nullptr);
  events.insert(1);
  // The second `int` takes the place of the first, while the string below has a slot of its own.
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
