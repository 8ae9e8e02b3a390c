#include "prim_index.hpp"

#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "usd/list_op_apply.hpp"
#include "usd/path.hpp"

namespace usd {
namespace {

using tarven_utils::text::debug;

/// Whether `ancestor` is `path` or one of its ancestors.
bool is_ancestor_or_self(const std::string& ancestor, const std::string& path) {
  if (ancestor == "/" || ancestor == path) return true;
  return path.starts_with(ancestor) && path.size() > ancestor.size() && path[ancestor.size()] == '/';
}

/// A path list op of the site's specs, composed from the weakest spec up.
std::vector<std::string> composed_paths(const std::vector<Opinion>& here, const std::string& field) {
  std::vector<std::string> paths;
  for (auto opinion = here.rbegin(); opinion != here.rend(); ++opinion) {
    const Value* value = opinion->spec->field(field);
    if (const auto* op = value ? value->get<ListOp<std::string>>() : nullptr) apply_list_op(*op, paths);
  }
  return paths;
}

/// An arc with the layer that wrote it, which anchors its asset path.
struct AuthoredArc {
  CompositionArc arc;
  const Layer* layer;
};

std::vector<AuthoredArc> composed_arcs(const std::vector<Opinion>& here, const std::string& field) {
  std::vector<AuthoredArc> arcs;
  for (auto opinion = here.rbegin(); opinion != here.rend(); ++opinion) {
    const Value* value = opinion->spec->field(field);
    const auto* op = value ? value->get<ListOp<CompositionArc>>() : nullptr;
    if (!op) continue;
    const Layer* layer = opinion->layer;
    apply_list_op(
        *op, arcs,
        [&](const CompositionArc& arc) {
          return AuthoredArc{arc, layer};
        },
        [](const AuthoredArc& present, const CompositionArc& arc) { return present.arc == arc; });
  }
  return arcs;
}

}  // namespace

std::vector<Site> PrimIndexer::child_index(const std::vector<Site>& parent, const std::string& name) {
  Expansion expansion;
  for (const Site& site : parent) {
    std::string path = child_path(site.path, name);
    bool known = false;
    for (const Site& present : expansion.sites) known = known || (present.stack == site.stack && present.path == path);
    if (!known) expand(Site{site.stack, path, site.map}, expansion);
  }
  // Specializes are weaker than every other arc, their own specializes included.
  while (!expansion.specializes.empty()) {
    Site site = std::move(expansion.specializes.front());
    expansion.specializes.erase(expansion.specializes.begin());
    bool met = false;
    for (const Site& present : expansion.sites) met = met || (present.stack == site.stack && present.path == site.path);
    if (!met) expand(std::move(site), expansion);
  }
  return std::move(expansion.sites);
}

void PrimIndexer::expand(Site site, Expansion& expansion) {
  expansion.visiting.emplace_back(site.stack, site.path);
  expansion.sites.push_back(site);
  std::vector<Opinion> here = opinions({site}, [](const std::string& path) { return path; });
  for (Opinion& opinion : here) opinion.site = nullptr;  // `site` is a local copy
  add_inherits(site, here, expansion);
  add_variants(site, here, expansion);
  add_arcs(site, here, "references", expansion);
  add_arcs(site, here, "payload", expansion);
  for (const std::string& target : composed_paths(here, "specializes")) {
    if (is_cycle(site.stack, target, site, expansion)) continue;
    if (auto instance = site.map.map(strip_variant_selections(site.path))) {
      expansion.specializes.push_back(Site{site.stack, target, site.map.with(target, *instance)});
    }
  }
  expansion.visiting.pop_back();
}

bool PrimIndexer::is_cycle(const LayerStack* stack, const std::string& path, const Site& from,
                           const Expansion& expansion) {
  bool cycle = stack == from.stack && is_ancestor_or_self(path, strip_variant_selections(from.path));
  for (const auto& [visiting_stack, visiting_path] : expansion.visiting) {
    cycle = cycle || (visiting_stack == stack && (is_ancestor_or_self(path, strip_variant_selections(visiting_path)) ||
                                                  is_ancestor_or_self(strip_variant_selections(visiting_path), path)));
  }
  if (cycle) {
    errors_.push_back(
        {CompositionErrorKind::ArcCycle,
         fmt::format("cycle detected: <{}> in @{}@ reaches <{}> again", from.path, from.stack->root, path),
         fmt::format("ArcCycle {{ layer: {}, site: {}, target: {} }}", debug(from.stack->root), debug(from.path),
                     debug(path))});
  }
  return cycle;
}

void PrimIndexer::add_inherits(const Site& site, const std::vector<Opinion>& here, Expansion& expansion) {
  auto instance = site.map.map(strip_variant_selections(site.path));
  if (!instance) return;
  for (const std::string& target : composed_paths(here, "inheritPaths")) {
    if (is_cycle(site.stack, target, site, expansion)) continue;
    expand(Site{site.stack, target, site.map.with(target, *instance)}, expansion);
  }
}

void PrimIndexer::add_variants(const Site& site, const std::vector<Opinion>& here, Expansion& expansion) {
  std::vector<std::string> sets;
  for (auto opinion = here.rbegin(); opinion != here.rend(); ++opinion) {
    const Value* value = opinion->spec->field("variantSetNames");
    if (const auto* op = value ? value->get<ListOp<std::string>>() : nullptr) apply_list_op(*op, sets);
  }
  for (const std::string& set : sets) {
    // The strongest selection among every opinion met so far wins.
    std::string selection;
    for (const Opinion& opinion : opinions(expansion.sites, [](const std::string& path) { return path; })) {
      const Value* value = opinion.spec->field("variantSelection");
      const Dictionary* selections = value ? value->get<Dictionary>() : nullptr;
      if (!selections || !selections->entries.contains(set)) continue;
      if (const auto* text = selections->entries.at(set).get<std::string>()) selection = *text;
      break;
    }
    if (!selection.empty()) expand(Site{site.stack, variant_path(site.path, set, selection), site.map}, expansion);
  }
}

void PrimIndexer::add_arcs(const Site& site, const std::vector<Opinion>& here, const std::string& field,
                           Expansion& expansion) {
  auto instance = site.map.map(strip_variant_selections(site.path));
  if (!instance) return;
  for (const AuthoredArc& authored : composed_arcs(here, field)) {
    const CompositionArc& arc = authored.arc;
    const LayerStack* stack = site.stack;
    if (!arc.asset_path.empty()) {
      auto file = anchor_asset_path(arc.asset_path, authored.layer->identifier);
      auto layer = cache_.layer(file);
      if (!layer) {
        auto kind =
            layer.error().unresolved ? CompositionErrorKind::UnresolvedLayer : CompositionErrorKind::MalformedLayer;
        errors_.push_back(
            {kind, fmt::format("could not open @{}@ for <{}>: {}", arc.asset_path, *instance, layer.error().what),
             fmt::format("{} {{ asset: {}, layer: {}, site: {} }}", kind_name(kind), debug(arc.asset_path),
                         debug(authored.layer->identifier), debug(*instance))});
        continue;
      }
      stack = &cache_.stack(**layer, errors_);
    }
    std::string target = arc.prim_path;
    if (target.empty()) {
      const Spec* root = stack->layers.front()->spec("/");
      const Value* default_prim = root ? root->field("defaultPrim") : nullptr;
      const auto* name = default_prim ? default_prim->get<std::string>() : nullptr;
      if (!name || name->empty()) {
        errors_.push_back(
            {CompositionErrorKind::MissingDefaultPrim,
             fmt::format("@{}@ names no default prim for <{}>", stack->root, *instance),
             fmt::format("MissingDefaultPrim {{ layer: {}, site: {} }}", debug(stack->root), debug(*instance))});
        continue;
      }
      target = name->starts_with('/') ? *name : "/" + *name;
      if (!is_absolute_scene_path(target) || target == "/" || target.find('.') != std::string::npos) {
        errors_.push_back(
            {CompositionErrorKind::InvalidDefaultPrim,
             fmt::format("default prim {} of @{}@ is not a prim path, for <{}>", debug(*name), stack->root, *instance),
             fmt::format("InvalidDefaultPrim {{ layer: {}, default_prim: {}, site: {} }}", debug(stack->root),
                         debug(*name), debug(*instance))});
        continue;
      }
    } else if (!is_absolute_scene_path(target) || target == "/" || target.find('.') != std::string::npos) {
      errors_.push_back({CompositionErrorKind::InvalidPrimPath,
                         fmt::format("<{}> is not a prim path, for <{}>", target, *instance),
                         fmt::format("InvalidPrimPath {{ layer: {}, target: {}, site: {} }}",
                                     debug(authored.layer->identifier), debug(target), debug(*instance))});
      continue;
    }
    bool has_spec = false;
    for (const Layer* layer : stack->layers) has_spec = has_spec || layer->spec(target) != nullptr;
    if (!has_spec) {
      errors_.push_back({CompositionErrorKind::UnresolvedPrimPath,
                         fmt::format("no prim <{}> in @{}@ for <{}>", target, stack->root, *instance),
                         fmt::format("UnresolvedPrimPath {{ layer: {}, target: {}, site: {} }}", debug(stack->root),
                                     debug(target), debug(*instance))});
      continue;
    }
    if (is_cycle(stack, target, site, expansion)) continue;
    expand(Site{stack, target, PathMap::from(target, *instance)}, expansion);
  }
}

}  // namespace usd
