#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app_framework/window/glfw/glfw_keys.hpp"

namespace {

using namespace app_framework;
using input::KeyCode;
using input::NamedKey;
using window::glfw::key_code_from_glfw;
using window::glfw::logical_key_from_glfw;

TEST(GlfwKeys, KeyCodesMapToThePhysicalKeys) {
  const std::pair<int, KeyCode> cases[] = {
      {GLFW_KEY_A, KeyCode::KeyA},           {GLFW_KEY_Z, KeyCode::KeyZ},
      {GLFW_KEY_0, KeyCode::Digit0},         {GLFW_KEY_9, KeyCode::Digit9},
      {GLFW_KEY_KP_7, KeyCode::Numpad7},     {GLFW_KEY_F1, KeyCode::F1},
      {GLFW_KEY_F25, KeyCode::F25},          {GLFW_KEY_SPACE, KeyCode::Space},
      {GLFW_KEY_LEFT_SHIFT, KeyCode::ShiftLeft}, {GLFW_KEY_RIGHT_SUPER, KeyCode::SuperRight},
      {GLFW_KEY_GRAVE_ACCENT, KeyCode::Backquote}, {GLFW_KEY_KP_ENTER, KeyCode::NumpadEnter},
      {GLFW_KEY_UNKNOWN, KeyCode::Unidentified}, {GLFW_KEY_WORLD_1, KeyCode::Unidentified},
      {100000, KeyCode::Unidentified},
  };
  for (const auto& [glfw_key, expected] : cases) EXPECT_EQ(key_code_from_glfw(glfw_key), expected) << glfw_key;
}

TEST(GlfwKeys, LogicalKeysAreTheLayoutsTextOrANamedKey) {
  EXPECT_EQ(logical_key_from_glfw(GLFW_KEY_Q, "a"), input::Key(std::string("a"))) << "the layout decides";
  EXPECT_EQ(logical_key_from_glfw(GLFW_KEY_ENTER, nullptr), input::Key(NamedKey::Enter));
  EXPECT_EQ(logical_key_from_glfw(GLFW_KEY_RIGHT_CONTROL, nullptr), input::Key(NamedKey::Control));
  EXPECT_EQ(logical_key_from_glfw(GLFW_KEY_SPACE, nullptr), input::Key(std::string(" ")));
  EXPECT_EQ(logical_key_from_glfw(GLFW_KEY_F5, nullptr), input::Key(std::monostate{}));
}

TEST(GlfwKeys, MouseButtons) {
  EXPECT_EQ(window::glfw::mouse_button_from_glfw(GLFW_MOUSE_BUTTON_LEFT), input::MouseButton::Left);
  EXPECT_EQ(window::glfw::mouse_button_from_glfw(GLFW_MOUSE_BUTTON_RIGHT), input::MouseButton::Right);
  EXPECT_EQ(window::glfw::mouse_button_from_glfw(GLFW_MOUSE_BUTTON_MIDDLE), input::MouseButton::Middle);
}

}  // namespace
