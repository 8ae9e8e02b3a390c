/*
 * Compile step that has the context sync its runtime convex hull index, declaring the link-tree
 * step as a required dependency so that it is built first.
 */
#include "tarvensim_hl/compile/convex/compile_runtime_convex_hull_index.hpp"

#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"

namespace tarvensim_hl::compile::convex {

std::vector<vsd2model::PluginDependency> CompileRuntimeConvexHullIndex::deps() const {
  return {vsd2model::dependency_on<linktree::CompileLinkTree>()};
}

vsd2model::BuildResult CompileRuntimeConvexHullIndex::build(vsd2model::BuildContext& context) {
  context.sync_runtime_convex_hull_index();
  return {};
}

}  // namespace tarvensim_hl::compile::convex
