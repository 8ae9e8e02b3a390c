#pragma once

#include <expected>
#include <optional>
#include <string>

#include "tarvensim_hl/model/chain/link_chain.hpp"
#include "tarvensim_hl/model/chain/link_chain_error.hpp"
#include "tarvensim_hl/model/pose.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvensim_hl::model::chain {

/// What a chain is built from: the end link, an optional start link (absent: the
/// root of the end link's tree) and an optional end-effector frame in the end link.
struct LinkChainBuilder {
  std::string end_link;
  std::optional<std::string> start_link;
  std::optional<Pose> end_effector_offset;
  const SceneTreeViewer& viewer;

  /// The chain, or why it cannot be one: a start link that is not an ancestor of
  /// the end link, a ball joint, or a low-level joint with three DOFs on the path.
  /// Unknown names, mocap end or start links and broken low-level trees fault.
  std::expected<LinkChain, LinkChainError> build() const;
};

}  // namespace tarvensim_hl::model::chain
