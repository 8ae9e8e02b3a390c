#include "app_framework/window/glfw/glfw_keys.hpp"

#include <map>

#include <GLFW/glfw3.h>

namespace app_framework::window::glfw {

using input::KeyCode;
using input::NamedKey;

namespace {

const std::map<int, KeyCode>& key_table() {
  static const std::map<int, KeyCode> table = [] {
    std::map<int, KeyCode> t = {
        {GLFW_KEY_SPACE, KeyCode::Space},          {GLFW_KEY_APOSTROPHE, KeyCode::Quote},
        {GLFW_KEY_COMMA, KeyCode::Comma},          {GLFW_KEY_MINUS, KeyCode::Minus},
        {GLFW_KEY_PERIOD, KeyCode::Period},        {GLFW_KEY_SLASH, KeyCode::Slash},
        {GLFW_KEY_SEMICOLON, KeyCode::Semicolon},  {GLFW_KEY_EQUAL, KeyCode::Equal},
        {GLFW_KEY_LEFT_BRACKET, KeyCode::BracketLeft}, {GLFW_KEY_BACKSLASH, KeyCode::Backslash},
        {GLFW_KEY_RIGHT_BRACKET, KeyCode::BracketRight}, {GLFW_KEY_GRAVE_ACCENT, KeyCode::Backquote},
        {GLFW_KEY_ESCAPE, KeyCode::Escape},        {GLFW_KEY_ENTER, KeyCode::Enter},
        {GLFW_KEY_TAB, KeyCode::Tab},              {GLFW_KEY_BACKSPACE, KeyCode::Backspace},
        {GLFW_KEY_INSERT, KeyCode::Insert},        {GLFW_KEY_DELETE, KeyCode::Delete},
        {GLFW_KEY_RIGHT, KeyCode::ArrowRight},     {GLFW_KEY_LEFT, KeyCode::ArrowLeft},
        {GLFW_KEY_DOWN, KeyCode::ArrowDown},       {GLFW_KEY_UP, KeyCode::ArrowUp},
        {GLFW_KEY_PAGE_UP, KeyCode::PageUp},       {GLFW_KEY_PAGE_DOWN, KeyCode::PageDown},
        {GLFW_KEY_HOME, KeyCode::Home},            {GLFW_KEY_END, KeyCode::End},
        {GLFW_KEY_CAPS_LOCK, KeyCode::CapsLock},   {GLFW_KEY_SCROLL_LOCK, KeyCode::ScrollLock},
        {GLFW_KEY_NUM_LOCK, KeyCode::NumLock},     {GLFW_KEY_PRINT_SCREEN, KeyCode::PrintScreen},
        {GLFW_KEY_PAUSE, KeyCode::Pause},          {GLFW_KEY_KP_DECIMAL, KeyCode::NumpadDecimal},
        {GLFW_KEY_KP_DIVIDE, KeyCode::NumpadDivide}, {GLFW_KEY_KP_MULTIPLY, KeyCode::NumpadMultiply},
        {GLFW_KEY_KP_SUBTRACT, KeyCode::NumpadSubtract}, {GLFW_KEY_KP_ADD, KeyCode::NumpadAdd},
        {GLFW_KEY_KP_ENTER, KeyCode::NumpadEnter}, {GLFW_KEY_KP_EQUAL, KeyCode::NumpadEqual},
        {GLFW_KEY_LEFT_SHIFT, KeyCode::ShiftLeft}, {GLFW_KEY_LEFT_CONTROL, KeyCode::ControlLeft},
        {GLFW_KEY_LEFT_ALT, KeyCode::AltLeft},     {GLFW_KEY_LEFT_SUPER, KeyCode::SuperLeft},
        {GLFW_KEY_RIGHT_SHIFT, KeyCode::ShiftRight}, {GLFW_KEY_RIGHT_CONTROL, KeyCode::ControlRight},
        {GLFW_KEY_RIGHT_ALT, KeyCode::AltRight},   {GLFW_KEY_RIGHT_SUPER, KeyCode::SuperRight},
        {GLFW_KEY_MENU, KeyCode::ContextMenu},
    };
    // The runs GLFW numbers consecutively, as KeyCode declares them.
    for (int i = 0; i < 10; ++i) {
      t[GLFW_KEY_0 + i] = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + i);
      t[GLFW_KEY_KP_0 + i] = static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad0) + i);
    }
    for (int i = 0; i < 26; ++i) t[GLFW_KEY_A + i] = static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + i);
    for (int i = 0; i < 25; ++i) t[GLFW_KEY_F1 + i] = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i);
    return t;
  }();
  return table;
}

const std::map<KeyCode, NamedKey>& named_table() {
  static const std::map<KeyCode, NamedKey> table = {
      {KeyCode::AltLeft, NamedKey::Alt},         {KeyCode::AltRight, NamedKey::Alt},
      {KeyCode::Backspace, NamedKey::Backspace}, {KeyCode::CapsLock, NamedKey::CapsLock},
      {KeyCode::ControlLeft, NamedKey::Control}, {KeyCode::ControlRight, NamedKey::Control},
      {KeyCode::Delete, NamedKey::Delete},       {KeyCode::End, NamedKey::End},
      {KeyCode::Enter, NamedKey::Enter},         {KeyCode::NumpadEnter, NamedKey::Enter},
      {KeyCode::Escape, NamedKey::Escape},       {KeyCode::Home, NamedKey::Home},
      {KeyCode::Insert, NamedKey::Insert},       {KeyCode::PageDown, NamedKey::PageDown},
      {KeyCode::PageUp, NamedKey::PageUp},       {KeyCode::ArrowDown, NamedKey::ArrowDown},
      {KeyCode::ArrowLeft, NamedKey::ArrowLeft}, {KeyCode::ArrowRight, NamedKey::ArrowRight},
      {KeyCode::ArrowUp, NamedKey::ArrowUp},     {KeyCode::ShiftLeft, NamedKey::Shift},
      {KeyCode::ShiftRight, NamedKey::Shift},    {KeyCode::SuperLeft, NamedKey::Super},
      {KeyCode::SuperRight, NamedKey::Super},    {KeyCode::Tab, NamedKey::Tab},
  };
  return table;
}

}  // namespace

KeyCode key_code_from_glfw(int glfw_key) {
  const auto found = key_table().find(glfw_key);
  return found == key_table().end() ? KeyCode::Unidentified : found->second;
}

input::Key logical_key_from_glfw(int glfw_key, const char* layout_text) {
  const auto named = named_table().find(key_code_from_glfw(glfw_key));
  if (named != named_table().end()) return named->second;
  if (glfw_key == GLFW_KEY_SPACE) return std::string(" ");
  if (layout_text && *layout_text) return std::string(layout_text);
  return std::monostate{};
}

input::MouseButton mouse_button_from_glfw(int glfw_button) {
  switch (glfw_button) {
    case GLFW_MOUSE_BUTTON_LEFT: return input::MouseButton::Left;
    case GLFW_MOUSE_BUTTON_RIGHT: return input::MouseButton::Right;
    case GLFW_MOUSE_BUTTON_MIDDLE: return input::MouseButton::Middle;
    case GLFW_MOUSE_BUTTON_4: return input::MouseButton::Back;
    case GLFW_MOUSE_BUTTON_5: return input::MouseButton::Forward;
    case GLFW_MOUSE_BUTTON_6: return input::MouseButton::Other4;
    case GLFW_MOUSE_BUTTON_7: return input::MouseButton::Other5;
    default: return input::MouseButton::Other6;  // GLFW_MOUSE_BUTTON_8, the last GLFW reports
  }
}

}  // namespace app_framework::window::glfw
