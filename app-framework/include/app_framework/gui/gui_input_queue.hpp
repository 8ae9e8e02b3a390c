#pragma once

// The window's input on its way to an ImGui context. ImGui samples the state of each
// button and key once a frame, so a press and its release read in one frame would cancel
// out: the events wait in order, and each frame hands ImGui at most one change of each
// button and key (a press, its release in the next frame, a second press after that).

#include <array>
#include <deque>
#include <string>
#include <variant>

namespace app_framework::gui {

struct GuiInputQueue {
  /// The pointer at a place in logical pixels (-FLT_MAX when it left the window).
  struct Move {
    float x, y;
  };
  /// ImGui's button index (0 left, 1 right, 2 middle, 3 and 4 the extra ones).
  struct Button {
    int button;
    bool down;
  };
  /// In ImGui's wheel units.
  struct Wheel {
    float x, y;
  };
  /// ImGui's key index (our KeyCode).
  struct Key {
    int key;
    bool down;
  };
  struct Text {
    std::string utf8;
  };
  struct Event {
    std::variant<Move, Button, Wheel, Key, Text> what;
    /// ImGui's time of the frame that read the event from the window.
    double arrived;
  };
  /// The last press of a button handed to ImGui: when it arrived, and the time of the
  /// frame that handed it over (-1 before the first).
  struct Press {
    double arrived = 0, handed_over = -1;
  };

  std::deque<Event> events;
  std::array<Press, 5> last_press{};
};

}  // namespace app_framework::gui
