/*
 * Pairs the scene's Gaussian splats with the user links that carry them and stores them, along
 * with the cloud table, as a model module. Asset references are checked in two places:
 * validate_references returns the first unknown one as an error text, while build passes it to
 * tarven_utils::fault. A caller that wants an ordinary error therefore has to validate before
 * building.
 */
#include "tarvensim/plugins/gaussian_splat/builder.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"

namespace tarvensim::plugins::gaussian_splat::builder {

namespace {

namespace hl = tarvensim_hl;
using velkora_scene_descriptor::gaussian_splat::GaussianSplat;
using velkora_scene_descriptor::multibody::hierarchy::Hierarchy;

/// Every splat with its parent's user link index, world splats first, in the
/// order both the check and the build use.
std::vector<model::SplatEntry> visit_splats(const Hierarchy& hierarchy) {
  std::vector<model::SplatEntry> entries;
  for (const GaussianSplat& splat : hierarchy.gaussian_splats) entries.push_back({std::nullopt, splat});
  auto links = hierarchy.iter_links();
  // k advances on links without splats as well, so it stays the link's position in the iteration.
  for (std::uint64_t k = 0; const auto* link = links.next(); ++k) {
    for (const GaussianSplat& splat : link->gaussian_splats) entries.push_back({k, splat});
  }
  return entries;
}

std::string unknown_asset(const GaussianSplat& splat) {
  return fmt::format("Gaussian splat '{}' references unknown asset '{}'.", splat.name.value_or("<unnamed>"),
                     splat.asset);
}

}  // namespace

// Goes through world splats and then link splats, the same order as visit_splats, so that both
// checks name the same first offender. An empty hierarchy passes.
std::expected<void, std::string> CompileGaussianSplats::validate_references(const Hierarchy& hierarchy,
                                                                            const model::CloudTable& clouds) {
  const auto known = [&](const GaussianSplat& splat) { return clouds.contains(splat.asset); };
  for (const GaussianSplat& splat : hierarchy.gaussian_splats) {
    if (!known(splat)) return std::unexpected(unknown_asset(splat));
  }
  auto links = hierarchy.iter_links();
  while (const auto* link = links.next()) {
    for (const GaussianSplat& splat : link->gaussian_splats) {
      if (!known(splat)) return std::unexpected(unknown_asset(splat));
    }
  }
  return {};
}

std::vector<hl::vsd2model::PluginDependency> CompileGaussianSplats::deps() const {
  return {hl::vsd2model::dependency_on<hl::compile::linktree::CompileLinkTree>()};
}

hl::vsd2model::BuildResult CompileGaussianSplats::build(hl::vsd2model::BuildContext& context) {
  std::vector<model::SplatEntry> entries = visit_splats(context.world.hierarchy);
  // Has to run before entries is moved into the module below; the one list covers world and link
  // splats alike.
  for (const model::SplatEntry& entry : entries) {
    if (!clouds_.contains(entry.splat.asset)) tarven_utils::fault(unknown_asset(entry.splat));
  }
  context.model.add_module(model::GaussianSplatModel(std::move(entries), clouds_));
  return {};
}

}  // namespace tarvensim::plugins::gaussian_splat::builder
