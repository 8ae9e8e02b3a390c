/*
 * Turns the client's input state into sets of names and answers a script's questions from them.
 * `refresh` rebuilds the whole snapshot from one state, and the Python methods only look things up
 * in it, so answers do not change between refreshes. Key and button names are stored in lower case
 * and queries are lowered before the lookup, so both sides must keep to the same spelling.
 */
#include "render_app/input.hpp"

#include <cctype>

#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/element_support.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

using app_framework::input::KeyCode;
using app_framework::input::MouseButton;

// Buttons other than these three share the name "null".
std::string mouse_button_to_str(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return "left";
    case MouseButton::Right:
      return "right";
    case MouseButton::Middle:
      return "middle";
    default:
      return "null";
  }
}

/// The offset of `key` from `first` when it lies in the enumeration's run first..last.
bool in_run(KeyCode key, KeyCode first, KeyCode last, int& offset) {
  // The offset is written even when the key lies outside the run, so it means something only after
  // a true result.
  offset = static_cast<int>(key) - static_cast<int>(first);
  return key >= first && key <= last;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

constexpr const char* kKeyPressedDoc =
    "is_key_pressed($self, key)\nCheck if a key is just pressed.\n\n"
    "Args:\n    key (str): The key in lower case, such as 'a' 's' 'w' 'd' 'f5' and 'esc'.\n\n"
    "Returns:\n    bool: Whether the key is pressed.";
constexpr const char* kKeyJustPressedDoc =
    "is_key_just_pressed($self, key)\nCheck if a key is just pressed.\n\n"
    "Args:\n    key (str): The key in lower case, such as 'a' 's' 'w' 'd' 'f5' and 'esc'.\n\n"
    "Returns:\n    bool: Whether the key is pressed.";

}  // namespace

// The three runs rely on the enumeration listing their keys consecutively. F5 lies 4 after F1 and
// becomes "f" + (4 + 1) = "f5"; KeyC lies 2 after KeyA and becomes "c".
std::string keycode_to_str(KeyCode key) {
  int offset = 0;
  if (in_run(key, KeyCode::Digit0, KeyCode::Digit9, offset)) return std::string(1, static_cast<char>('0' + offset));
  if (in_run(key, KeyCode::KeyA, KeyCode::KeyZ, offset)) return std::string(1, static_cast<char>('a' + offset));
  if (in_run(key, KeyCode::F1, KeyCode::F12, offset)) return "f" + std::to_string(offset + 1);
  switch (key) {
    case KeyCode::Equal:
      return "=";
    case KeyCode::Minus:
      return "-";
    case KeyCode::Enter:
      return "enter";
    case KeyCode::Space:
      return "space";
    case KeyCode::ArrowDown:
      return "down";
    case KeyCode::ArrowLeft:
      return "left";
    case KeyCode::ArrowRight:
      return "right";
    case KeyCode::ArrowUp:
      return "up";
    case KeyCode::Escape:
      return "esc";
    default:
      return "null";
  }
}

// Starts from an empty snapshot, so a key released since, or a ray that is now absent, does not
// linger from the previous state.
void PyInput::refresh(const tarven_render::input::Input& state) {
  *this = PyInput{};
  // The names go into a set, so several keys without a name of their own leave a single "null".
  for (KeyCode key : state.keyboard.get_pressed()) keys_pressed.insert(keycode_to_str(key));
  for (KeyCode key : state.keyboard.get_just_pressed()) keys_just_pressed.insert(keycode_to_str(key));
  for (MouseButton button : state.mouse.get_just_pressed()) mouse_just_pressed.insert(mouse_button_to_str(button));
  ctrl_clicked = state.ctrl_events.clicked;
  // Without a ray the six zeros of the fresh snapshot remain.
  if (state.mouse_ray) {
    const auto& ray = *state.mouse_ray;
    mouse_ray = {ray.origin.x(), ray.origin.y(), ray.origin.z(), ray.direction.x(), ray.direction.y(), ray.direction.z()};
  }
}

void add_input(py::module_& module) {
  binding_kit::class_<PyInput> cls(module, "Input",
                                   "The Input object represents the input events of the render app.\n\n"
                                   "It checks whether a key or a mouse button is pressed and gives the mouse ray.");
  elements::refuse_construction(cls, "Input");
  cls.def(
      "is_key_pressed",
      [](const PyInput& input, py::handle key) {
        // "A" and "a" ask for the same key. A name that no key has gives False, not an error.
        return input.keys_pressed.contains(lower(binding_kit::extract_str(key, "key")));
      },
      py::arg("key"), kKeyPressedDoc);
  cls.def(
      "is_key_just_pressed",
      [](const PyInput& input, py::handle key) {
        return input.keys_just_pressed.contains(lower(binding_kit::extract_str(key, "key")));
      },
      py::arg("key"), kKeyJustPressedDoc);
  cls.def(
      "is_mouse_just_pressed",
      [](const PyInput& input, py::handle mouse) {
        // The lookup works as for keys: "Left" matches "left", and an unknown button name is
        // simply not pressed.
        return input.mouse_just_pressed.contains(lower(binding_kit::extract_str(mouse, "mouse")));
      },
      py::arg("mouse"),
      "is_mouse_just_pressed($self, mouse)\nCheck if a mouse button is just pressed.\n\n"
      "Args:\n    mouse (str): 'left', 'right' or 'middle'.\n\nReturns:\n    bool: Whether the button is just pressed.");
  cls.def(
      "is_ctrl_clicked",
      [](const PyInput& input, py::handle ctrl_id) {
        // Controls are matched by number, so the id goes through an integer conversion instead of
        // the lower-casing used for names.
        return input.ctrl_clicked.contains(binding_kit::extract_usize(ctrl_id, "ctrl_id"));
      },
      py::arg("ctrl_id"),
      "is_ctrl_clicked($self, ctrl_id)\nCheck if a user control was clicked.\n\n"
      "Args:\n    ctrl_id (int): The id of the control.\n\nReturns:\n    bool: Whether the control was clicked.");
  cls.def(
      "mouse_ray",
      [](const PyInput& input) {
        // A new list is built per call, so a script that changes it does not alter the snapshot. A
        // missing ray reads as six zeros; its zero direction tells it apart from a real one.
        py::list ray;
        for (float value : input.mouse_ray) ray.append(value);
        return ray;
      },
      "mouse_ray($self)\nThe mouse ray of the last sync.\n\n"
      "Returns:\n    List[float]: [origin x, origin y, origin z, direction x, direction y, direction z].");
}

}  // namespace tarvensim_python::render_app
