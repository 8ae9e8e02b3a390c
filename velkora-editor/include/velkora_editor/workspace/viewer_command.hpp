#pragma once

// The commands that change a live workspace, queued and run by apply_commands.

#include <expected>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app_framework/tiles/tile_id.hpp"
#include "velkora_editor/view/view_id.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace velkora_editor::workspace {

/// Where ShowAt places its view.
struct DockTarget {
  /// The tab container of the current view.
  struct CurrentTabs {};
  /// The tab container holding the view.
  struct TabsContaining {
    view::ViewId view;
  };
  /// A new tab container beside the one holding the view.
  struct SiblingOf {
    view::ViewId view;
  };
  /// Beside the largest visible view of the same kind, else as CurrentTabs.
  struct Auto {};

  std::variant<CurrentTabs, TabsContaining, SiblingOf, Auto> value;

  /// "CurrentTabs", "TabsContaining(ViewId(5))", "SiblingOf(ViewId(5))", "Auto".
  std::string debug_text() const;
};

/// "a pattern of the selection does not compile: {}".
struct SelectionPatternError {
  std::string pattern;
  std::string message() const;
};

/// Titles chosen by whole-title regular expressions (ECMAScript): those matching an
/// include pattern (any title when there are none) and no exclude pattern.
class ViewTitleSelection {
 public:
  /// Compiles each pattern as "^(?:pattern)$".
  static std::expected<ViewTitleSelection, SelectionPatternError> from_patterns(
      std::optional<std::vector<std::string>> include, const std::vector<std::string>& exclude);
  /// Exactly `title`: every metacharacter escaped.
  static ViewTitleSelection exact(std::string_view title);

  /// Whether the selection takes `title` (the caller checks that a view holds it).
  bool selects(const std::string& title) const;

 private:
  std::optional<std::vector<std::regex>> include_;
  std::vector<std::regex> exclude_;
};

enum class SelectionAction { Hide = 0, Reveal = 1, Close = 2 };

struct ViewerCommand {
  /// A view leaf in the current tabs.
  struct Show {
    ViewerLayout layout;
  };
  struct ShowAt {
    DockTarget target;
    ViewerLayout layout;
  };
  /// A view leaf as a new tab of the tab container `tabs`.
  struct AddToTabs {
    app_framework::tiles::TileId tabs;
    ViewerLayout layout;
  };
  struct SetVisible {
    view::ViewId view;
    bool visible = true;
  };
  struct Close {
    view::ViewId view;
  };
  struct Select {
    ViewTitleSelection selection;
    SelectionAction action = SelectionAction::Hide;
  };

  std::variant<Show, ShowAt, AddToTabs, SetVisible, Close, Select> value;
};

}  // namespace velkora_editor::workspace
