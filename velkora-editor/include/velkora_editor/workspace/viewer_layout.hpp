#pragma once

// The declared layout of the editor's workspace: a shared, immutable tree whose leaves
// are view declarations and whose inner nodes are tabs and horizontal or vertical
// splits. Clones share their nodes.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "velkora_editor/view/view_components.hpp"
#include "velkora_editor/view/view_id.hpp"
#include "velkora_editor/view/view_identity.hpp"

namespace velkora_editor::workspace {

class ViewerLayout;

/// One byte of options declared with a layout, for the editor as a resource; the
/// workspace never reads it. A shown view's options travel with its node.
struct ViewerLayoutOptions {
  std::uint8_t bits = 0;
  bool operator==(const ViewerLayoutOptions&) const = default;
};

/// One view instance declared: its base tab title, its kind, its id and the components
/// its entity gets.
struct ViewLeaf {
  std::string title;
  view::ViewIdentity identity;
  view::ViewId id;
  view::ViewComponents components;
};

struct Tabs {
  std::vector<ViewerLayout> children;
};
struct Horizontal {
  std::vector<ViewerLayout> children;
};
struct Vertical {
  std::vector<ViewerLayout> children;
};

using ViewerLayoutKind = std::variant<ViewLeaf, Tabs, Horizontal, Vertical>;

class ViewerLayout {
 public:
  explicit ViewerLayout(ViewerLayoutKind kind, ViewerLayoutOptions options = {})
      : options(options), node_(std::make_shared<const ViewerLayoutKind>(std::move(kind))) {}

  const ViewerLayoutKind& kind() const { return *node_; }
  /// The leaf, or null for a tabs or split node.
  const ViewLeaf* leaf() const { return std::get_if<ViewLeaf>(node_.get()); }

  ViewerLayoutOptions options;

 private:
  std::shared_ptr<const ViewerLayoutKind> node_;
};

}  // namespace velkora_editor::workspace

TARVEN_TYPE_NAME(velkora_editor::workspace::ViewerLayoutOptions, "velkora_editor::workspace::ViewerLayoutOptions");
