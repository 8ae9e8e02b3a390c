/*
 * Gathers the scene's sites into one SiteModel, first those without a link and then link by link,
 * widens the model's world bound to take in their positions, and adds the SiteModel to the model.
 */
#include "tarvensim_hl/sites/compile_sites.hpp"

#include "index_check.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/compile/worldbound/compile_world_bound.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/world_bound.hpp"
#include "tarvensim_hl/sites/site_model.hpp"

namespace tarvensim_sites::builder {

namespace {

using tarvensim_sites::model::Site;
using tarvensim_sites::model::SiteModel;

void add_site(SiteModel& sites, std::optional<std::uint64_t> link,
              const velkora_scene_descriptor::multibody::site::Site& descriptor) {
  // The size before the push is the index of the new site; if a name repeats, it leads to the
  // later site.
  if (descriptor.name) sites.name_to_index[*descriptor.name] = sites.sites.size();
  sites.sites.push_back(Site::make(link, descriptor));
}

}  // namespace

std::vector<tarvensim_hl::vsd2model::PluginDependency> CompileSites::deps() const {
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_hl::compile::worldbound::CompileWorldBound>()};
}

tarvensim_hl::vsd2model::BuildResult CompileSites::build(tarvensim_hl::vsd2model::BuildContext& context) {
  const auto& hierarchy = context.world.hierarchy;
  SiteModel sites;
  for (const auto& site : hierarchy.sites) add_site(sites, std::nullopt, site);
  auto links = hierarchy.iter_links();
  std::uint64_t index = 0;
  // `index` advances for links without sites too, because it is later used to look up the link's
  // pose.
  for (const auto* link = links.next(); link != nullptr; link = links.next(), ++index) {
    for (const auto& site : link->sites) add_site(sites, index, site);
  }

  const auto& poses = context.model.store().get<tarvensim_hl::model::link::InitialLinkWorldPoses>().poses;
  auto& bound = tarvensim_core::query::query<tarvensim_hl::model::WorldBound&>(context.model.store_mut());
  for (const Site& site : sites.sites) {
    const Eigen::Vector3f& p = site.descriptor.position;
    // A linked site's position is in the link frame and needs the link's initial pose; an unlinked
    // one is already in world coordinates.
    bound.include(site.link ? tarvensim_hl::at_checked(poses, *site.link).apply(p) : p);
  }
  context.model.add_module(std::move(sites));
  return {};
}

}  // namespace tarvensim_sites::builder
