/*
 * Orients the scene's joints into trees, starting with everything attached to world and then
 * taking the floating groups one at a time. The candidates from scan_joints are indexed by body,
 * and each walk records the bodies it reaches in one shared visited set, so the loop over the
 * sorted bodies starts a new walk only where no earlier one has been. The first error ends the
 * work and is returned.
 */
#include "usd2vsd_rs/joint/resolve_joints.hpp"

#include <algorithm>
#include <iterator>
#include <set>

#include "usd2vsd_rs/joint/joint_scan.hpp"
#include "usd2vsd_rs/joint/orient.hpp"

namespace usd2vsd_rs::joint {
namespace {

/// The bodies reachable from `start` through candidates joining two bodies, sorted.
std::vector<std::string_view> floating_component(std::string_view start, const std::vector<CandidateEdge>& candidates,
                                                 const JointAdjacency& adjacency) {
  std::set<std::string_view, std::less<>> members{start};
  std::vector<std::string_view> stack{start};
  while (!stack.empty()) {
    std::string_view node = stack.back();
    stack.pop_back();
    // The lookup needs no check: build_joint_adjacency made an entry for each rigid body and for
    // both ends of each candidate.
    for (std::size_t index : adjacency.find(node)->second) {
      const CandidateEdge& candidate = candidates[index];
      if (candidate.node0.empty() || candidate.node1.empty()) continue;
      std::string_view other = candidate.node0 == node ? candidate.node1 : candidate.node0;
      if (members.insert(other).second) stack.push_back(other);
    }
  }
  return {members.begin(), members.end()};
}

}  // namespace

std::expected<void, velkora_usd_scene::MessageError> resolve_joints(
    const std::filesystem::path& source_path, std::vector<velkora_usd_scene::UsdPhysicsJoint> joints,
    graph::SceneGraph& graph, diagnostic::ConverterDiagnostics& diagnostics) {
  auto scan = scan_joints(source_path, std::move(joints), graph, diagnostics);
  if (!scan) return std::unexpected(scan.error());
  JointAdjacency adjacency = build_joint_adjacency(scan->candidates, graph.rigid_bodies);
  std::set<std::string_view, std::less<>> visited;

  if (!adjacency.at("").empty()) {
    auto oriented = orient_joint_component(source_path, "", scan->candidates, adjacency, visited, graph);
    if (!oriented) return oriented;
  }

  std::vector<std::string_view> bodies = graph.rigid_bodies.items();
  std::ranges::sort(bodies);
  for (std::string_view body : bodies) {
    if (visited.contains(body)) continue;
    std::vector<std::string_view> component = floating_component(body, scan->candidates, adjacency);
    std::vector<std::string_view> roots;
    std::ranges::copy_if(component, std::back_inserter(roots),
                         [&](std::string_view path) { return !scan->incoming.contains(path); });
    // A body outside scan->incoming can serve as root. With exactly one the choice is clear; with
    // none or several the smallest path is taken, since the component is sorted, and the choice is
    // reported. If /A and /B both qualify, /A becomes the root. A body without joints is a
    // component of its own.
    std::string_view root = roots.size() == 1 ? roots[0] : component.front();
    if (roots.size() != 1)
      diagnostics.record_unsupported_path(source_path, root, "ambiguous floating joint root",
                                          "selected deterministic minimum prim path");
    auto oriented = orient_joint_component(source_path, root, scan->candidates, adjacency, visited, graph);
    if (!oriented) return oriented;
  }
  return {};
}

}  // namespace usd2vsd_rs::joint
