#include "usd2vsd_rs/graph/scene_graph.hpp"

#include <utility>

namespace usd2vsd_rs::graph {
namespace {

using velkora_usd_scene::UsdPhysicsArticulation;

/// Whether `prefix` is `path` or the path of one of its ancestors.
bool is_path_prefix(std::string_view prefix, std::string_view path) {
  if (!path.starts_with(prefix)) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

}  // namespace

void SceneGraph::add_articulation(UsdPhysicsArticulation articulation) {
  std::string path = articulation.path;
  articulations.insert_or_assign(std::move(path), std::move(articulation));
}

const UsdPhysicsArticulation* SceneGraph::own_articulation(std::string_view link_path) const {
  if (auto root = articulation_roots.find(link_path); root != articulation_roots.end()) {
    if (auto found = articulations.find(root->second); found != articulations.end()) return &found->second;
  }
  const UsdPhysicsArticulation* longest = nullptr;
  for (const auto& [path, articulation] : articulations) {
    if (is_path_prefix(path, link_path) && (!longest || path.size() > longest->path.size())) longest = &articulation;
  }
  return longest;
}

const UsdPhysicsArticulation* SceneGraph::articulation_for_link(std::string_view link_path) const {
  // Without articulations the walk to the root (as long as the chain) could find nothing.
  if (articulations.empty()) return nullptr;
  std::string_view link = link_path;
  // Each step moves to the parent link; a tree without cycles ends at a root, and the
  // step count bounds the walk should the joints ever form a cycle.
  for (std::size_t step = 0; step <= parent_joints.size(); ++step) {
    if (const auto* own = own_articulation(link)) return own;
    auto edge = parent_joints.find(link);
    if (edge == parent_joints.end() || !edge->second.parent) return nullptr;
    link = *edge->second.parent;
  }
  return nullptr;
}

std::optional<std::string_view> SceneGraph::rigid_body(std::string_view path) const {
  if (const std::string_view* stored = rigid_bodies.find(path)) return *stored;
  return std::nullopt;
}

void SceneGraph::add_collision_ignore_link_pair(std::string_view a, std::string_view b) {
  if (a == b) return;
  if (b < a) std::swap(a, b);
  collision_ignore_link_pairs.insert(LinkPair{a, b});
}

std::vector<LinkPair> SceneGraph::get_collision_ignore_link_pairs() const {
  return collision_ignore_link_pairs.items();
}

void SceneGraph::validate_collision_ignore_link_pairs(const std::filesystem::path& source_path,
                                                      diagnostic::ConverterDiagnostics& diagnostics) {
  collision_ignore_link_pairs.retain([&](const LinkPair& pair) {
    if (rigid_bodies.contains(pair[0]) && rigid_bodies.contains(pair[1])) return true;
    diagnostics.record_unsupported_path(source_path, pair[0], "PhysicsFilteredPairsAPI.filteredPairs",
                                        "collision- and articulation-level filtered pairs cannot be represented "
                                        "by VSD link pairs");
    return false;
  });
}

}  // namespace usd2vsd_rs::graph
