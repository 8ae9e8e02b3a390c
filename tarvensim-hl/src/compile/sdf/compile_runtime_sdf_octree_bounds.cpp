/*
 * Compile step that has the context sync its runtime SDF octree index, declaring the link-tree
 * step as a required dependency so that it is built first.
 */
#include "tarvensim_hl/compile/sdf/compile_runtime_sdf_octree_bounds.hpp"

#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"

namespace tarvensim_hl::compile::sdf {

std::vector<vsd2model::PluginDependency> CompileRuntimeSdfOctreeBounds::deps() const {
  return {vsd2model::dependency_on<linktree::CompileLinkTree>()};
}

vsd2model::BuildResult CompileRuntimeSdfOctreeBounds::build(vsd2model::BuildContext& context) {
  context.sync_runtime_sdf_octree_index();
  return {};
}

}  // namespace tarvensim_hl::compile::sdf
