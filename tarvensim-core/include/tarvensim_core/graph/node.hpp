#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "tarvensim_core/graph/run_stage.hpp"

namespace tarvensim_core::graph {

/// Slab id of a node: low 32 bits the slot index, high 32 bits its generation.
using NodeId = std::uint64_t;

/// One added stage and its edges. The id sets are ordered, so that everything
/// derived from them is the same from run to run.
template <class R>
struct Node {
  Node(std::string name, std::unique_ptr<RunStage<R>> stage, std::set<NodeId> dependencies,
       std::string_view type_name)
      : name(std::move(name)),
        stage(std::move(stage)),
        dependencies(std::move(dependencies)),
        type_name(type_name) {}

  Node(Node&&) noexcept = default;
  Node& operator=(Node&&) noexcept = default;
  /// Copies every field, the stage through its `clone_box`.
  Node(const Node& other)
      : name(other.name),
        stage(other.stage->clone_box()),
        dependents(other.dependents),
        dependencies(other.dependencies),
        type_name(other.type_name),
        enabled(other.enabled) {}
  Node& operator=(const Node& other) {
    if (this != &other) *this = Node(other);
    return *this;
  }

  /// The last "::" segment of the full type name ("ForwardKinematic").
  std::string name;
  std::unique_ptr<RunStage<R>> stage;
  /// The stages that declared this one as a dependency (forward edges).
  std::set<NodeId> dependents;
  /// The stages this one runs after.
  std::set<NodeId> dependencies;
  std::string_view type_name;
  /// A disabled node keeps its place in the order but is passed over by `run`.
  bool enabled = true;
};

/// The last "::"-separated segment of a full type name; a name without "::" whole.
inline std::string node_name(std::string_view type_name) {
  const std::size_t at = type_name.rfind("::");
  return std::string(at == std::string_view::npos ? type_name : type_name.substr(at + 2));
}

}  // namespace tarvensim_core::graph
