#pragma once

// Pointers: entities that point into windows (the mouse, touches, custom devices). Each
// carries its PointerId, where it points (PointerLocation) and which of its buttons
// are down (PointerPress). Their button changes arrive as PointerInput messages; the
// picking plug-in spawns the mouse pointer and feeds it from the mouse.

#include <compare>
#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "app_framework/ecs/entity.hpp"

namespace app_framework::picking {

struct PointerId {
  enum class Kind { Mouse, Touch, Custom };
  Kind kind = Kind::Mouse;
  /// The touch's or device's number; 0 for the mouse.
  std::uint64_t id = 0;

  static PointerId mouse() { return {}; }
  static PointerId touch(std::uint64_t n) { return {Kind::Touch, n}; }
  static PointerId custom(std::uint64_t n) { return {Kind::Custom, n}; }
  auto operator<=>(const PointerId&) const = default;
};

enum class PointerButton { Primary, Secondary, Middle };

/// A point in a window, in logical pixels from its top-left corner.
struct Location {
  ecs::Entity window;
  Eigen::Vector2f position = Eigen::Vector2f::Zero();
  bool operator==(const Location&) const = default;
};

/// Where the pointer points; none while it is in no window.
struct PointerLocation {
  std::optional<Location> location;
  bool operator==(const PointerLocation&) const = default;
};

struct PointerPress {
  bool primary = false;
  bool secondary = false;
  bool middle = false;

  bool is_pressed(PointerButton button) const;
  bool is_any_pressed() const { return primary || secondary || middle; }
  void set(PointerButton button, bool down);
  bool operator==(const PointerPress&) const = default;
};

/// A button of a pointer went down or up.
struct PointerInput {
  enum class Action { Press, Release };
  PointerId pointer;
  PointerButton button = PointerButton::Primary;
  Action action = Action::Press;
};

}  // namespace app_framework::picking
