#pragma once

// Where a widget sits: an absolutely placed UI node whose six lengths are measured from
// the edges of its target camera's view, so widgets overlap freely.

#include "app_framework/ui/node.hpp"

namespace tarven_render::widget {

struct WidgetLayout {
  app_framework::ui::Val left, right, top, bottom, width, height;

  /// Writes the six lengths into `node`.
  void place(app_framework::ui::Node& node) const;
  /// An absolute node with these lengths and the framework's defaults otherwise.
  app_framework::ui::Node node() const;
};

}  // namespace tarven_render::widget
