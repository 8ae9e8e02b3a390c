#pragma once

// Keyboard input: physical key codes (where the key sits, whatever the layout prints
// on it), the logical key (what the layout makes of it: a character or a named key),
// and the message a key press or release becomes.

#include <string>
#include <variant>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/input/button_input.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::input {

/// Physical keys, named after the key at that place on a US keyboard.
enum class KeyCode {
  Unidentified,
  Backquote, Backslash, BracketLeft, BracketRight, Comma, Equal, Minus, Period, Quote, Semicolon, Slash,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
  KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
  AltLeft, AltRight, Backspace, CapsLock, ContextMenu, ControlLeft, ControlRight, Enter,
  SuperLeft, SuperRight, ShiftLeft, ShiftRight, Space, Tab,
  Delete, End, Home, Insert, PageDown, PageUp,
  ArrowDown, ArrowLeft, ArrowRight, ArrowUp,
  NumLock, Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  NumpadAdd, NumpadDecimal, NumpadDivide, NumpadEnter, NumpadEqual, NumpadMultiply, NumpadSubtract,
  Escape, PrintScreen, ScrollLock, Pause,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24, F25,
};

/// Keys that produce no character.
enum class NamedKey {
  Alt, Backspace, CapsLock, Control, Delete, End, Enter, Escape, Home, Insert, PageDown, PageUp,
  ArrowDown, ArrowLeft, ArrowRight, ArrowUp, Shift, Super, Tab,
};

/// The logical key: unidentified, the text the layout gives, or a named key.
using Key = std::variant<std::monostate, std::string, NamedKey>;

struct KeyboardInput {
  KeyCode key_code = KeyCode::Unidentified;
  Key logical_key;
  ButtonState state = ButtonState::Pressed;
  /// The window that had the keyboard focus.
  ecs::Entity window;
};

/// Text typed into a window (one message per character, after the layout and dead keys).
struct ReceivedCharacter {
  ecs::Entity window;
  std::string text;
};

}  // namespace app_framework::input

TARVEN_TYPE_NAME(app_framework::input::KeyCode, "app_framework::input::KeyCode");
