#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace tarven_render::widget {

/// A widget's number, drawn in creation order from its `Widgets` and never reused.
struct WidgetId {
  std::uint64_t id = 0;

  auto operator<=>(const WidgetId&) const = default;
  /// `WidgetId(3)`
  std::string debug() const { return fmt::format("WidgetId({})", id); }
};

}  // namespace tarven_render::widget
