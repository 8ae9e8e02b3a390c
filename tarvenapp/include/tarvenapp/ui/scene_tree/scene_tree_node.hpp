#pragma once

// A row of the scene tree: a link, a joint or a geometry by index, the set of selected
// rows, and the message a click on a row sends.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui::scene_tree {

enum class SceneTreeNodeKind : std::uint64_t { Link = 0, Joint = 1, Geom = 2 };

/// In the high-level tree the index is a link, joint or geometry of the named model; in
/// the low-level tree a link, joint or collider of the physics scene.
struct SceneTreeNode {
  SceneTreeNodeKind kind = SceneTreeNodeKind::Link;
  std::uint64_t index = 0;

  static constexpr SceneTreeNode link(std::uint64_t index) { return {SceneTreeNodeKind::Link, index}; }
  static constexpr SceneTreeNode joint(std::uint64_t index) { return {SceneTreeNodeKind::Joint, index}; }
  static constexpr SceneTreeNode geom(std::uint64_t index) { return {SceneTreeNodeKind::Geom, index}; }
  friend constexpr bool operator==(const SceneTreeNode&, const SceneTreeNode&) = default;
};

/// "Link(3)", "Joint(0)", "Geom(12)".
std::string debug(SceneTreeNode node);

struct SceneTreeNodeHash {
  std::size_t operator()(SceneTreeNode node) const noexcept {
    return std::hash<std::uint64_t>{}(node.index * 3 + static_cast<std::uint64_t>(node.kind));
  }
};

class SceneTreeSelection {
 public:
  bool contains(SceneTreeNode node) const { return nodes_.contains(node); }
  /// Removes `node` when present, inserts it otherwise.
  void toggle(SceneTreeNode node) {
    if (!nodes_.erase(node)) nodes_.insert(node);
  }
  void insert(SceneTreeNode node) { nodes_.insert(node); }
  void clear() { nodes_.clear(); }
  bool empty() const { return nodes_.empty(); }
  std::size_t size() const { return nodes_.size(); }
  auto begin() const { return nodes_.begin(); }
  auto end() const { return nodes_.end(); }

 private:
  std::unordered_set<SceneTreeNode, SceneTreeNodeHash> nodes_;
};

/// Message: a row became selected (`Select`) or stopped being selected (`Deselect`).
struct SceneTreeSelectionEvent {
  enum class Kind : std::uint8_t { Select = 0, Deselect = 1 };
  Kind kind = Kind::Select;
  SceneTreeNode node;

  static constexpr SceneTreeSelectionEvent select(SceneTreeNode node) { return {Kind::Select, node}; }
  static constexpr SceneTreeSelectionEvent deselect(SceneTreeNode node) { return {Kind::Deselect, node}; }
  friend constexpr bool operator==(const SceneTreeSelectionEvent&, const SceneTreeSelectionEvent&) = default;
};

}  // namespace tarvenapp::ui::scene_tree

TARVEN_TYPE_NAME(tarvenapp::ui::scene_tree::SceneTreeSelectionEvent,
                 "tarvenapp::ui::scene_tree::SceneTreeSelectionEvent");
