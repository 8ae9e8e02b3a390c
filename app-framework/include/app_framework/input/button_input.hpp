#pragma once

// The state of a set of buttons (keys, mouse buttons): which are held, and which went
// down or up since the input system last cleared the frame's transitions. A press of a
// held button is not a new press; a release of a free button is not a release. Each
// press also notes the buttons held at that moment, so that a shortcut sees its
// modifiers as they were when its key went down, even when all of it went down and up
// within one frame.

#include <set>
#include <utility>

#include "tarven_utils/type_name.hpp"

namespace app_framework::input {

enum class ButtonState { Pressed, Released };

template <class T>
class ButtonInput {
public:
  void press(T button) {
    if (!pressed_.insert(button).second) return;
    just_pressed_.insert(button);
    for (const T& held : pressed_)
      if (held != button) pressed_while_.insert({button, held});
  }
  void release(T button) {
    if (pressed_.erase(button) > 0) just_released_.insert(button);
  }
  /// Releases every held button (focus lost: no key-up will come).
  void release_all() {
    for (const T& button : pressed_) just_released_.insert(button);
    pressed_.clear();
  }
  /// Ends a frame's transitions; held buttons stay held.
  void clear() {
    just_pressed_.clear();
    just_released_.clear();
    pressed_while_.clear();
  }

  bool pressed(T button) const { return pressed_.contains(button); }
  bool just_pressed(T button) const { return just_pressed_.contains(button); }
  bool just_released(T button) const { return just_released_.contains(button); }
  /// `button` went down this frame while `held` was down.
  bool just_pressed_while(T button, T held) const { return pressed_while_.contains({button, held}); }
  const std::set<T>& get_pressed() const { return pressed_; }
  const std::set<T>& get_just_pressed() const { return just_pressed_; }
  const std::set<T>& get_just_released() const { return just_released_; }

private:
  std::set<T> pressed_;
  std::set<T> just_pressed_;
  std::set<T> just_released_;
  /// (pressed this frame, held at that press).
  std::set<std::pair<T, T>> pressed_while_;
};

}  // namespace app_framework::input

template <class T>
struct tarven_utils::TypeName<app_framework::input::ButtonInput<T>>
    : tarven_utils::GenericTypeName<"app_framework::input::ButtonInput", T> {};
