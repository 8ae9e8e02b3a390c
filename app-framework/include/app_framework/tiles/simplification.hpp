#pragma once

// Which tidying steps a tile tree takes before each layout; each can be switched off.

namespace app_framework::tiles {

struct SimplificationOptions {
  /// A tab container without children goes.
  bool prune_empty_tabs = true;
  /// A linear or grid container without children goes.
  bool prune_empty_containers = true;
  /// A tab container with one child gives way to the child (but see all_panes_must_have_tabs).
  bool prune_single_child_tabs = true;
  /// A linear or grid container with one child gives way to the child.
  bool prune_single_child_containers = true;
  /// Every pane sits directly in a tab container: lone panes get one of their own.
  bool all_panes_must_have_tabs = false;
  /// A linear child of a linear container with the same direction hands its children
  /// (and its length) to the parent.
  bool join_nested_linear_containers = true;

  /// Every step on.
  static SimplificationOptions all() { return {true, true, true, true, true, true}; }
};

}  // namespace app_framework::tiles
