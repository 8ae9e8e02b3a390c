/*
 * Copies a widget's sides and size into a UI node.
 */
#include "tarven_render/widget/widget_layout.hpp"

namespace tarven_render::widget {

namespace ui = app_framework::ui;

// Leaves position_type alone, so a node made by node() stays absolute after an update.
void WidgetLayout::place(ui::Node& node) const {
  node.left = left;
  node.right = right;
  node.top = top;
  node.bottom = bottom;
  node.width = width;
  node.height = height;
}

ui::Node WidgetLayout::node() const {
  ui::Node node;
  node.position_type = ui::PositionType::Absolute;
  place(node);
  return node;
}

}  // namespace tarven_render::widget
