#pragma once

// Gizmo configuration groups. A group is a type (the default one is
// DefaultGizmoConfigGroup); each registered group has one GizmoConfig in the
// GizmoConfigStore (a main-world resource), found by the group's type name, and one
// buffer of its own (Gizmos<G>, gizmo_buffer.hpp).

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "tarven_utils/type_name.hpp"

namespace app_framework::gizmos {

/// Unbroken lines.
struct SolidLine {
  bool operator==(const SolidLine&) const = default;
};
/// Dots as long as the line is wide, a gap as long between them.
struct DottedLine {
  bool operator==(const DottedLine&) const = default;
};
/// Dashes `line_scale` line widths long with gaps of `gap_scale` line widths.
struct DashedLine {
  float gap_scale = 5.0f;
  float line_scale = 3.0f;
  bool operator==(const DashedLine&) const = default;
};
/// Each segment of a line starts its pattern afresh at its start.
using GizmoLineStyle = std::variant<SolidLine, DottedLine, DashedLine>;

/// "Solid", "Dotted", or "Dashed { gap_scale: 5.0, line_scale: 3.0 }" with the scales'
/// debug forms.
std::string debug_text(const GizmoLineStyle& style);

/// How a group's lines are drawn.
struct GizmoConfig {
  /// A disabled group draws nothing.
  bool enabled = true;
  /// In pixels. Below one pixel a line is drawn one pixel wide with its alpha scaled by
  /// the width, so that thin lines fade instead of flickering.
  float line_width = 2.0f;
  /// In [−1, 1]: 0 draws at the line's own depth, 1 pushes it to the far plane (behind
  /// everything), −1 pulls it to the near plane (in front of everything); values between
  /// move the depth linearly towards that plane.
  float depth_bias = 0.0f;
  GizmoLineStyle line_style = SolidLine{};
  bool operator==(const GizmoConfig&) const = default;
};

/// The group every gizmo plug-in user draws into unless it registers its own.
struct DefaultGizmoConfigGroup {};

class GizmoConfigStore {
public:
  /// The configuration of group `G`; faults when `G` was not registered.
  template <class G>
  GizmoConfig& config() {
    return config(tarven_utils::type_name<G>());
  }
  template <class G>
  const GizmoConfig& config() const {
    return config(tarven_utils::type_name<G>());
  }
  /// The configuration of the group named `name`; faults when there is none.
  GizmoConfig& config(std::string_view name);
  const GizmoConfig& config(std::string_view name) const;
  /// The configuration of the group named `name`, or null.
  const GizmoConfig* find(std::string_view name) const;
  /// Adds group `name` with `config` unless it is there already.
  void insert(std::string_view name, GizmoConfig config);
  const std::map<std::string, GizmoConfig, std::less<>>& groups() const { return groups_; }

private:
  std::map<std::string, GizmoConfig, std::less<>> groups_;
};

}  // namespace app_framework::gizmos

TARVEN_TYPE_NAME(app_framework::gizmos::DefaultGizmoConfigGroup, "app_framework::gizmos::DefaultGizmoConfigGroup");
TARVEN_TYPE_NAME(app_framework::gizmos::GizmoConfigStore, "app_framework::gizmos::GizmoConfigStore");
