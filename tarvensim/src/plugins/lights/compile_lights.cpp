/*
 * Collects the scene's lights into a Lights module, world lights first with no parent, then link
 * lights tagged with the index of their link.
 */
#include "tarvensim/plugins/lights/compile_lights.hpp"

#include "tarvensim/plugins/lights/lights.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"

namespace tarvensim::plugins::lights {

namespace hl = tarvensim_hl;
using hl::model::visual::Light;

std::vector<hl::vsd2model::PluginDependency> CompileLights::deps() const {
  return {hl::vsd2model::dependency_on<hl::compile::linktree::CompileLinkTree>()};
}

hl::vsd2model::BuildResult CompileLights::build(hl::vsd2model::BuildContext& context) {
  const auto& hierarchy = context.world.hierarchy;
  std::vector<Light> lights;
  for (const auto& light : hierarchy.lights) lights.push_back({std::nullopt, light});
  auto links = hierarchy.iter_links();
  // k advances on links without lights too, which keeps it equal to the link's place in the
  // iteration.
  for (std::uint64_t k = 0; const auto* link = links.next(); ++k) {
    for (const auto& light : link->lights) lights.push_back({k, light});
  }
  context.model.add_module(hl::model::visual::Lights(std::move(lights)));
  return {};
}

}  // namespace tarvensim::plugins::lights
