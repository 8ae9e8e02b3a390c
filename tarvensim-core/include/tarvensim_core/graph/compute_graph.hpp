#pragma once

// The stages of one pipeline, ordered by the depth of their dependencies.
//
//   depth(s) = 1                                   for a stage without dependencies (a base node)
//   depth(s) = 1 + max over dependencies d of depth(d)   otherwise
//
// i.e. the number of stages on the longest dependency chain from a base node to
// s, s included. Stages of equal depth never depend on one another; the graph
// runs them in the order they were added.
//
// Only the stages reachable from a base node are ordered, and only their
// reachable dependencies count: a stage whose every dependency chain passes
// through a cycle that no base node reaches is left out silently, while a cycle
// reachable from a base node fails `compile` with "Loop detected in the compute
// graph.".
//
// Calling order: any number of `add` and `add_dep`, then `compile`, then any
// number of `run`; an `add` or `add_dep` after `compile` needs another `compile`
// before the next `run`. After compilation a graph is only read: several threads
// may `run` it at once, each with its own context. Copying a graph copies every
// node with its own stage object; a copy of a compiled graph runs at once.
//
// A compile also resolves the run order's enabled nodes to their stages, so that a
// run goes from stage to stage without a slab lookup or a flag test each; handing
// the nodes out for changing (`nodes_mut`) drops them, and runs look every node up
// again until the next compile.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/graph/node.hpp"
#include "tarvensim_core/graph/stage.hpp"
#include "tarvensim_core/graph/stage_runner.hpp"
#include "vslab/slab.hpp"

namespace tarvensim_core::graph {

/// One entry of the compiled run order.
struct OrderEntry {
  NodeId id;
  std::uint32_t depth;

  friend bool operator==(const OrderEntry&, const OrderEntry&) = default;
};

/// Stage type identity → node id of the most recently added stage of that type.
using StageIndex = std::unordered_map<anyset::TypeId, NodeId, anyset::TypeIdHash>;

template <class R>
class ComputeGraph {
public:
  using Nodes = vslab::Slab<NodeId, Node<R>>;

  ComputeGraph() = default;
  ~ComputeGraph() = default;
  /// A copy or a move resolves the run order into its own nodes.
  ComputeGraph(const ComputeGraph& other)
      : nodes_(other.nodes_),
        order_(other.order_),
        base_nodes_(other.base_nodes_),
        index_(other.index_),
        need_recompile_(other.need_recompile_) {
    resolve_nodes();
  }
  ComputeGraph(ComputeGraph&& other) noexcept
      : nodes_(std::move(other.nodes_)),
        order_(std::move(other.order_)),
        base_nodes_(std::move(other.base_nodes_)),
        index_(std::move(other.index_)),
        need_recompile_(other.need_recompile_) {
    resolve_nodes();
    other.drop_resolved_nodes();
  }
  ComputeGraph& operator=(const ComputeGraph& other) {
    if (this != &other) *this = ComputeGraph(other);
    return *this;
  }
  ComputeGraph& operator=(ComputeGraph&& other) noexcept {
    if (this != &other) {
      nodes_ = std::move(other.nodes_);
      order_ = std::move(other.order_);
      base_nodes_ = std::move(other.base_nodes_);
      index_ = std::move(other.index_);
      need_recompile_ = other.need_recompile_;
      resolve_nodes();
      other.drop_resolved_nodes();
    }
    return *this;
  }

  /// Adds `stage`, to run after the stages of the types in `dependencies` (each
  /// already added; a type listed twice counts once). A second stage of an
  /// already added type keeps both nodes; later dependencies on that type bind to
  /// the new one. Faults with "Stage not found: <type>" for the first missing
  /// dependency, before changing anything.
  template <class S>
    requires Stage<S, R>
  void add(S stage, const std::vector<StageType>& dependencies) {
    std::set<NodeId> deps = resolve(dependencies);
    constexpr std::string_view type_name = tarven_utils::type_name<S>();
    const NodeId id = nodes_.insert(
        Node<R>(node_name(type_name), std::make_unique<StageRunner<S, R>>(std::move(stage)), deps, type_name));
    index_.insert_or_assign(anyset::type_id<S>(), id);
    if (deps.empty()) {
      base_nodes_.insert(id);
    } else {
      for (NodeId dep : deps) node_mut(dep).dependents.insert(id);
    }
    need_recompile_ = true;
  }

  /// Makes the stage of type S run after the stages of the types in
  /// `dependencies` as well. Faults, before changing anything, with "Stage not
  /// found" when S has no stage, "Stage not found: <type>" for a missing
  /// dependency, and "The node must be base node" when S's stage has no
  /// dependencies yet is not a base node. An empty list changes nothing.
  template <class S>
  void add_dep(const std::vector<StageType>& dependencies) {
    auto target = index_.find(anyset::type_id<S>());
    if (target == index_.end()) tarven_utils::fault("Stage not found");
    const NodeId id = target->second;
    std::set<NodeId> deps = resolve(dependencies);
    if (deps.empty()) return;
    Node<R>& node = node_mut(id);
    if (node.dependencies.empty() && base_nodes_.erase(id) == 0) tarven_utils::fault("The node must be base node");
    for (NodeId dep : deps) {
      node.dependencies.insert(dep);
      node_mut(dep).dependents.insert(id);
    }
    need_recompile_ = true;
  }

  /// For each type identity, the node id `index` holds for it, or none.
  static std::vector<std::optional<NodeId>> try_resolve_deps(std::span<const anyset::TypeId> ids,
                                                             const StageIndex& index) {
    std::vector<std::optional<NodeId>> found;
    found.reserve(ids.size());
    for (const anyset::TypeId& id : ids) {
      auto it = index.find(id);
      found.push_back(it == index.end() ? std::nullopt : std::optional<NodeId>(it->second));
    }
    return found;
  }

  /// Computes the run order when the graph changed since the last compile. A
  /// cycle reachable from a base node faults with "Loop detected in the compute
  /// graph."; the order is then empty and the graph still needs a compile.
  /// A graph that needs no new order has its nodes resolved again (after `nodes_mut`).
  void compile() {
    if (need_recompile_) {
      drop_resolved_nodes();
      order_.clear();
      order_ = depth_order();
      need_recompile_ = false;
    }
    resolve_nodes();
  }

  /// Runs every enabled stage once, in order, each with a copy of `ctx`. Faults
  /// with "graph need recompile" (running nothing) when the graph changed since
  /// the last compile, and with "index not found" on reaching a removed node.
  void run(R ctx) const {
    RunPools pools;
    run_on(ctx, pools);
  }

  /// `run` with the calling thread's object pools `cell`, which the caller holds
  /// already (a stepper keeps them for its run of steps), where `run` fetches them.
  void run(R ctx, tarven_utils::mem::object::ObjectPoolsCell& cell) const {
    RunPools pools(cell);
    run_on(ctx, pools);
  }

  const Nodes& nodes() const { return nodes_; }

  /// The nodes for changing their flags. Removing a node breaks the graph: its
  /// id stays in the edges and the order ("index not found" when run). Runs look
  /// the nodes up until the next `compile`; a change made through the reference
  /// after that compile needs another call first.
  Nodes& nodes_mut() {
    drop_resolved_nodes();
    return nodes_;
  }
  const std::vector<OrderEntry>& order() const { return order_; }
  const std::set<NodeId>& base_nodes() const { return base_nodes_; }
  const StageIndex& index() const { return index_; }
  bool need_recompile() const { return need_recompile_; }

private:
  /// The run itself, on `pools`.
  void run_on(const R& ctx, RunPools& pools) const {
    if (need_recompile_) tarven_utils::fault("graph need recompile");
    if (resolved_) {
      // The bounds in locals: a stage's call could change the vector's, as far as the
      // compiler knows, so that they would be read again at every stage.
      const RunStage<R>* const* stage = resolved_stages_.data();
      const RunStage<R>* const* const end = stage + resolved_stages_.size();
      for (; stage != end; ++stage) (*stage)->run(ctx, pools);
      return;
    }
    for (const OrderEntry& entry : order_) {
      const Node<R>* node = nodes_.get(entry.id);
      if (node == nullptr) tarven_utils::fault("index not found");
      if (node->enabled) node->stage->run(ctx, pools);
    }
  }

  /// The node ids of `dependencies`, duplicates collapsed; faults with "Stage
  /// not found: <type>" for the first type without a node.
  std::set<NodeId> resolve(const std::vector<StageType>& dependencies) const {
    std::vector<anyset::TypeId> ids;
    ids.reserve(dependencies.size());
    for (const StageType& dep : dependencies) ids.push_back(dep.id);
    const std::vector<std::optional<NodeId>> found = try_resolve_deps(ids, index_);
    std::set<NodeId> resolved;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (!found[i]) tarven_utils::fault(fmt::format("Stage not found: {}", dependencies[i].type_name));
      resolved.insert(*found[i]);
    }
    return resolved;
  }

  const Node<R>& node(NodeId id) const {
    const Node<R>* found = nodes_.get(id);
    if (found == nullptr) tarven_utils::fault("index not found");
    return *found;
  }
  Node<R>& node_mut(NodeId id) {
    Node<R>* found = nodes_.get_mut(id);
    if (found == nullptr) tarven_utils::fault("index not found");
    return *found;
  }

  /// Longest-path depths over the subgraph reachable from the base nodes, in
  /// O(V + E): a topological walk (Kahn) that releases a stage once all of its
  /// reachable dependencies are placed. Stages left unplaced lie on or behind a
  /// reachable cycle.
  std::vector<OrderEntry> depth_order() const {
    std::unordered_set<NodeId> reachable(base_nodes_.begin(), base_nodes_.end());
    std::vector<NodeId> stack(base_nodes_.begin(), base_nodes_.end());
    while (!stack.empty()) {
      const NodeId id = stack.back();
      stack.pop_back();
      for (NodeId next : node(id).dependents) {
        if (reachable.insert(next).second) stack.push_back(next);
      }
    }

    std::unordered_map<NodeId, std::size_t> waiting;  // reachable dependencies not yet placed
    for (NodeId id : reachable) {
      const std::set<NodeId>& deps = node(id).dependencies;
      waiting[id] = static_cast<std::size_t>(
          std::count_if(deps.begin(), deps.end(), [&](NodeId dep) { return reachable.contains(dep); }));
    }

    std::unordered_map<NodeId, std::uint32_t> depth;
    std::vector<OrderEntry> placed;
    placed.reserve(reachable.size());
    std::vector<NodeId> ready(base_nodes_.begin(), base_nodes_.end());
    for (NodeId id : ready) depth[id] = 1;
    while (!ready.empty()) {
      const NodeId id = ready.back();
      ready.pop_back();
      placed.push_back({id, depth[id]});
      for (NodeId next : node(id).dependents) {
        depth[next] = std::max(depth[next], depth[id] + 1);
        if (--waiting[next] == 0) ready.push_back(next);
      }
    }
    if (placed.size() != reachable.size()) tarven_utils::fault("Loop detected in the compute graph.");

    // Equal depths in the order the stages were added: the slot index, since
    // nodes are never removed.
    std::sort(placed.begin(), placed.end(), [](const OrderEntry& a, const OrderEntry& b) {
      return std::pair(a.depth, a.id & 0xffffffffu) < std::pair(b.depth, b.id & 0xffffffffu);
    });
    return placed;
  }

  /// The stages of the run order's enabled nodes, when every node is there (a
  /// removed one leaves the graph unresolved, so that a run faults on reaching it).
  void resolve_nodes() {
    drop_resolved_nodes();
    if (need_recompile_) return;
    resolved_stages_.reserve(order_.size());
    for (const OrderEntry& entry : order_) {
      const Node<R>* found = nodes_.get(entry.id);
      if (found == nullptr) {
        resolved_stages_.clear();
        return;
      }
      if (found->enabled) resolved_stages_.push_back(found->stage.get());
    }
    resolved_ = true;
  }

  void drop_resolved_nodes() {
    resolved_stages_.clear();
    resolved_ = false;
  }

  Nodes nodes_;
  std::vector<OrderEntry> order_;
  std::set<NodeId> base_nodes_;
  StageIndex index_;
  bool need_recompile_ = false;
  /// The stages of `order_`'s enabled nodes in `nodes_`, while `resolved_`.
  std::vector<const RunStage<R>*> resolved_stages_;
  bool resolved_ = false;
};

}  // namespace tarvensim_core::graph
