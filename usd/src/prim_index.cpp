/*
 * Finds the sites that hold opinions about a prim and lists them in strength order. `child_index`
 * takes each site of the parent down to the named child and hands it to `expand`, which works
 * through a stack of `Expanding` records: `begin` adds the site and reads its specs, `next_site`
 * yields one reached site at a time, and `finish` queues the specializes for last. These steps
 * share an `Expansion`, whose `sites` is both the result and what the duplicate and cycle checks
 * read. An arc that fails or closes a cycle is recorded in `errors_` and skipped, and indexing
 * goes on.
 */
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
  // The character after the prefix must be '/', so "/A" is an ancestor of "/A/B" but not of "/AB".
  return path.starts_with(ancestor) && path.size() > ancestor.size() && path[ancestor.size()] == '/';
}

/// A path list op of the site's specs, composed from the weakest spec up.
std::vector<std::string> composed_paths(const std::vector<Opinion>& here, const std::string& field) {
  std::vector<std::string> paths;
  // `here` is strongest first, so it is walked backwards: each stronger op edits the list that the
  // weaker ones left.
  for (auto opinion = here.rbegin(); opinion != here.rend(); ++opinion) {
    const Value* value = opinion->spec->field(field);
    if (const auto* op = value ? value->get<ListOp<std::string>>() : nullptr) apply_list_op(*op, paths);
  }
  return paths;
}

/// Whether a spec of the site authors an arc that is followed in the stage's namespace.
bool authors_mapped_arc(const std::vector<Opinion>& here) {
  // Variant sets are not asked about, because a variant's site takes over the map of the site that
  // selects it and needs no stage path.
  for (const Opinion& opinion : here) {
    for (const std::string field : {"inheritPaths", "references", "payload", "specializes"}) {
      if (opinion.spec->field(field)) return true;
    }
  }
  return false;
}

// Pairs each arc with the layer that wrote it, since `arc_site` anchors the asset path there.
// Presence is judged by the arc alone, so the same arc written in two layers counts as one item.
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

Site site_at(SitePaths& paths, const LayerStack* stack, std::string_view path, PathMap map) {
  Site site{stack, paths.add(path), std::move(map), {}, {}};
  // Layers with nothing at `path` are skipped, so `entries` must be matched to the stack by
  // `layer`, not by position: if only the third and fifth layers hold the path, the entries carry
  // 2 and 4.
  for (std::size_t i = 0; i < stack->layers.size(); ++i) {
    if (auto entry = stack->layers[i]->specs.paths().find(path))
      site.entries.push_back({static_cast<std::uint32_t>(i), *entry});
  }
  return site;
}

namespace {

/// Sites held in more layers than this look their children up in a map of them.
constexpr std::size_t kDirectChildLookups = 8;

using ChildEntries = std::unordered_map<std::string_view, std::vector<LayerEntry>>;

/// Every child prim of the site in every layer, by name, in the stack's order.
ChildEntries child_entries_of(const Site& site) {
  ChildEntries children;
  for (const LayerEntry& entry : site.entries) {
    site.stack->layers[entry.layer]->specs.paths().for_each_child_prim(
        entry.id, [&](PathTable::Id child, std::string_view name) { children[name].push_back({entry.layer, child}); });
  }
  return children;
}

}  // namespace

// Steps down from the parent's entries, so a layer that holds nothing for the parent is not asked
// about the child. The child keeps the parent's map unchanged.
Site child_site(SitePaths& site_paths, const Site& parent, std::string_view name) {
  Site site{parent.stack, site_paths.add_child_prim(parent.path, name), parent.map, {}, {}};
  if (parent.entries.size() > kDirectChildLookups) {
    // Filled on the first child looked up, although `parent` is const; copies of the parent made
    // afterwards share the same map.
    if (!parent.child_entries) parent.child_entries = std::make_shared<const ChildEntries>(child_entries_of(parent));
    if (auto found = parent.child_entries->find(name); found != parent.child_entries->end())
      site.entries = found->second;
    // A name that no layer holds still gives a site, with empty `entries` and so no opinions.
    return site;
  }
  for (const LayerEntry& entry : parent.entries) {
    if (auto child = parent.stack->layers[entry.layer]->specs.paths().find_child_prim(entry.id, name))
      site.entries.push_back({entry.layer, *child});
  }
  return site;
}

// Each opinion points back at its element of `sites`, so the result must not be used after that
// storage is moved or freed.
std::vector<Opinion> opinions(std::span<const Site> sites, std::string_view property) {
  std::string property_text = property.empty() ? "" : "." + std::string(property);
  std::vector<Opinion> out;
  for (const Site& site : sites) {
    for (const LayerEntry& layer_entry : site.entries) {
      const Layer* layer = site.stack->layers[layer_entry.layer];
      std::optional<PathTable::Id> entry = layer_entry.id;
      // A property's entry is found by a text that includes the dot: "size" is looked up as
      // ".size" under the prim.
      if (!property.empty()) entry = layer->specs.paths().find_child(*entry, property_text);
      // An entry may exist only because something lies under it, so one without a spec is passed
      // over.
      if (const Spec* spec = entry ? layer->specs.at(*entry) : nullptr) out.push_back({layer, spec, &site});
    }
  }
  return out;
}

std::vector<Site> PrimIndexer::child_index(const std::vector<Site>& parent, const std::string& name) {
  Expansion expansion;
  for (const Site& site : parent) {
    Site child = child_site(site_paths_, site, name);
    // Arcs followed for an earlier site may already have reached this path in this stack; the
    // earlier, stronger place is kept.
    bool known = false;
    for (const Site& present : expansion.sites)
      known = known || (present.stack == child.stack && site_paths_.same(present.path, child.path));
    if (!known) expand(std::move(child), expansion);
  }
  // Specializes are weaker than every other arc, their own specializes included.
  while (!expansion.specializes.empty()) {
    // Taken from the front, in the order queued. Expanding one may append others, which this loop
    // then reaches too.
    Site site = std::move(expansion.specializes.front());
    expansion.specializes.erase(expansion.specializes.begin());
    bool met = false;
    for (const Site& present : expansion.sites)
      met = met || (present.stack == site.stack && site_paths_.same(present.path, site.path));
    if (!met) expand(std::move(site), expansion);
  }
  return std::move(expansion.sites);
}

// Lets `next_site` resume where it stopped: `arcs` is the kind being followed and `next` the item
// to try next, in `names` for inherits and variants or in `authored` for references and payloads.
struct PrimIndexer::Expanding {
  enum class Arcs { Inherits, Variants, References, Payloads };
  /// The site's place in the expansion's sites (which hold its path once).
  std::size_t site;
  std::vector<Opinion> here;
  /// The site's prim in the stage's namespace; none when its arcs cannot follow it there,
  /// and when it authors no inherits, references, payloads or specializes to follow.
  std::optional<std::string> instance;
  Arcs arcs = Arcs::Inherits;
  /// The inherit targets or the variant sets, while those are followed.
  std::vector<std::string> names;
  std::vector<AuthoredArc> authored;
  std::size_t next = 0;
};

// Only the top of `open` advances, so all that a site reaches is added before its parent's next
// arc is tried. If /A inherits /B and references /C, and /B references /D, the order is /A, /B,
// /D, /C.
void PrimIndexer::expand(Site site, Expansion& expansion) {
  std::vector<Expanding> open;
  open.push_back(begin(std::move(site), expansion));
  while (!open.empty()) {
    if (std::optional<Site> reached = next_site(open.back(), expansion)) {
      open.push_back(begin(std::move(*reached), expansion));
      continue;
    }
    finish(open.back(), expansion);
    open.pop_back();
  }
}

PrimIndexer::Expanding PrimIndexer::begin(Site site, Expansion& expansion) {
  Expanding expanding;
  // Kept as a position because `sites` may reallocate as it grows; `added` below is used only
  // within this call, before anything more is appended.
  expanding.site = expansion.sites.size();
  expansion.visiting.push_back(expanding.site);
  const Site& added = expansion.sites.emplace_back(std::move(site));
  expanding.here = opinions(std::span(&added, 1));
  for (Opinion& opinion : expanding.here) opinion.site = nullptr;  // the site list grows
  // Most sites author no such arc, and the instance is a copy of a path as long as the depth.
  if (authors_mapped_arc(expanding.here))
    expanding.instance = added.map.map(strip_variant_selections(path_text(added)));
  // Without an instance the names stay empty, which is why the inherits loop in `next_site` can
  // dereference it untested.
  if (expanding.instance) expanding.names = composed_paths(expanding.here, "inheritPaths");
  return expanding;
}

std::optional<Site> PrimIndexer::next_site(Expanding& expanding, Expansion& expansion) {
  using Arcs = Expanding::Arcs;
  // Nothing is added to the sites until the site returned is begun.
  const Site& site = expansion.sites[expanding.site];
  // Each case returns the next site it finds or, when its items run out, loads the following kind,
  // resets `next` and goes round again. Kinds without items are thus passed over within one call.
  while (true) {
    switch (expanding.arcs) {
      case Arcs::Inherits:
        while (expanding.next < expanding.names.size()) {
          const std::string& target = expanding.names[expanding.next++];
          if (is_cycle(site.stack, target, site, expansion)) continue;
          // An inherit stays in the same layer stack, so the new map is built from this site's
          // map, not started afresh as in `arc_site`.
          return site_at(site.stack, target, site.map.with(target, *expanding.instance));
        }
        // The list changes its meaning here, from inherit targets to variant set names, and list
        // ops edit what they are given, so it must be emptied first.
        expanding.names.clear();
        for (auto opinion = expanding.here.rbegin(); opinion != expanding.here.rend(); ++opinion) {
          const Value* value = opinion->spec->field("variantSetNames");
          if (const auto* op = value ? value->get<ListOp<std::string>>() : nullptr) apply_list_op(*op, expanding.names);
        }
        expanding.arcs = Arcs::Variants;
        expanding.next = 0;
        break;
      case Arcs::Variants:
        while (expanding.next < expanding.names.size()) {
          const std::string& set = expanding.names[expanding.next++];
          // Asked set by set against everything reached so far, so a selection found in an
          // inherited site or in an earlier variant counts.
          std::string selection = variant_selection(set, expansion);
          if (!selection.empty()) return site_at(site.stack, variant_path(path_text(site), set, selection), site.map);
        }
        // Stays empty when there is no instance, since the loop below dereferences it.
        if (expanding.instance) expanding.authored = composed_arcs(expanding.here, "references");
        expanding.arcs = Arcs::References;
        expanding.next = 0;
        break;
      case Arcs::References:
      case Arcs::Payloads:
        while (expanding.next < expanding.authored.size()) {
          const AuthoredArc& arc = expanding.authored[expanding.next++];
          std::optional<Site> target = arc_site(site, *expanding.instance, arc.arc, *arc.layer);
          // `arc_site` and `is_cycle` have already recorded the error when they turn an arc down,
          // so the loop just tries the next one.
          if (target && !is_cycle(target->stack, path_text(*target), site, expansion)) return target;
        }
        // References and payloads share the loop above; once it is spent, payloads end the walk
        // and references go on to load the payloads.
        if (expanding.arcs == Arcs::Payloads) return std::nullopt;
        expanding.authored.clear();
        if (expanding.instance) expanding.authored = composed_arcs(expanding.here, "payload");
        expanding.arcs = Arcs::Payloads;
        expanding.next = 0;
        break;
    }
  }
}

void PrimIndexer::finish(const Expanding& expanding, Expansion& expansion) {
  const Site& site = expansion.sites[expanding.site];
  for (const std::string& target : composed_paths(expanding.here, "specializes")) {
    if (is_cycle(site.stack, target, site, expansion)) continue;
    if (expanding.instance)
      expansion.specializes.push_back(site_at(site.stack, target, site.map.with(target, *expanding.instance)));
  }
  // Comes after the cycle checks above, which still count this site as being followed. Sites
  // finish in the reverse of the order they began, so the last one is the right one to remove.
  expansion.visiting.pop_back();
}

// A positive answer also appends an error, so ask once for each arc.
bool PrimIndexer::is_cycle(const LayerStack* stack, const std::string& path, const Site& from,
                           const Expansion& expansion) {
  std::string from_path = path_text(from);
  bool cycle = stack == from.stack && is_ancestor_or_self(path, strip_variant_selections(from_path));
  for (std::size_t visiting : expansion.visiting) {
    const Site& site = expansion.sites[visiting];
    if (cycle) break;
    // Another layer stack is another namespace, where an equal path is a different prim.
    if (site.stack != stack) continue;
    std::string site_path = strip_variant_selections(path_text(site));
    // Containment either way is a cycle: while /A is followed, an arc to /A/B reaches into it, and
    // while /A/B is followed, an arc to /A reaches a prim that holds it.
    cycle = is_ancestor_or_self(path, site_path) || is_ancestor_or_self(site_path, path);
  }
  if (cycle) {
    errors_.push_back(
        {CompositionErrorKind::ArcCycle,
         fmt::format("cycle detected: <{}> in @{}@ reaches <{}> again", from_path, from.stack->root, path),
         fmt::format("ArcCycle {{ layer: {}, site: {}, target: {} }}", debug(from.stack->root), debug(from_path),
                     debug(path))});
  }
  return cycle;
}

/// The strongest selection of `set` among every opinion met so far.
std::string PrimIndexer::variant_selection(const std::string& set, const Expansion& expansion) const {
  // The first opinion that names the set decides. If its value is not a string, the search ends
  // without trying weaker ones, and the empty result makes `next_site` skip the set.
  for (const Opinion& opinion : opinions(expansion.sites)) {
    const Value* value = opinion.spec->field("variantSelection");
    const Dictionary* selections = value ? value->get<Dictionary>() : nullptr;
    if (!selections || !selections->entries.contains(set)) continue;
    if (const auto* text = selections->entries.at(set).get<std::string>()) return *text;
    break;
  }
  return "";
}

/// The site an arc of `site` (whose prim is `instance` in the stage) reaches, or none, with
/// the error, when it reaches nothing.
std::optional<Site> PrimIndexer::arc_site(const Site& site, const std::string& instance, const CompositionArc& arc,
                                          const Layer& authored_in) {
  // An arc without an asset path points into the site's own layer stack.
  const LayerStack* stack = site.stack;
  if (!arc.asset_path.empty()) {
    auto file = anchor_asset_path(arc.asset_path, authored_in.identifier);
    auto layer = cache_.layer(file);
    if (!layer) {
      auto kind =
          layer.error().unresolved ? CompositionErrorKind::UnresolvedLayer : CompositionErrorKind::MalformedLayer;
      errors_.push_back(
          {kind,
           fmt::format("could not open @{}@ for <{}> (named in @{}@): {}", arc.asset_path, instance,
                       authored_in.identifier, layer.error().what),
           fmt::format("{} {{ asset: {}, layer: {}, site: {} }}", kind_name(kind), debug(arc.asset_path),
                       debug(authored_in.identifier), debug(instance))});
      return std::nullopt;
    }
    stack = &cache_.stack(**layer, errors_);
  }
  std::string target = arc.prim_path;
  if (target.empty()) {
    // With no prim path written, the first layer of the target stack supplies its default prim.
    const Spec* root = stack->layers.front()->spec("/");
    const Value* default_prim = root ? root->field("defaultPrim") : nullptr;
    const auto* name = default_prim ? default_prim->get<std::string>() : nullptr;
    if (!name || name->empty()) {
      errors_.push_back(
          {CompositionErrorKind::MissingDefaultPrim,
           fmt::format("@{}@ names no default prim for <{}>", stack->root, instance),
           fmt::format("MissingDefaultPrim {{ layer: {}, site: {} }}", debug(stack->root), debug(instance))});
      return std::nullopt;
    }
    // "Robot" becomes "/Robot", while "/Set/Robot" is used as written.
    target = name->starts_with('/') ? *name : "/" + *name;
    if (!is_absolute_scene_path(target) || target == "/" || target.find('.') != std::string::npos) {
      errors_.push_back(
          {CompositionErrorKind::InvalidDefaultPrim,
           fmt::format("default prim {} of @{}@ is not a prim path, for <{}>", debug(*name), stack->root, instance),
           fmt::format("InvalidDefaultPrim {{ layer: {}, default_prim: {}, site: {} }}", debug(stack->root),
                       debug(*name), debug(instance))});
      return std::nullopt;
    }
  } else if (!is_absolute_scene_path(target) || target == "/" || target.find('.') != std::string::npos) {
    errors_.push_back({CompositionErrorKind::InvalidPrimPath,
                       fmt::format("<{}> is not a prim path, for <{}>", target, instance),
                       fmt::format("InvalidPrimPath {{ layer: {}, target: {}, site: {} }}",
                                   debug(authored_in.identifier), debug(target), debug(instance))});
    return std::nullopt;
  }
  bool has_spec = false;
  // A spec in one layer of the stack is enough.
  for (const Layer* layer : stack->layers) has_spec = has_spec || layer->spec(target) != nullptr;
  if (!has_spec) {
    errors_.push_back({CompositionErrorKind::UnresolvedPrimPath,
                       fmt::format("no prim <{}> in @{}@ for <{}> (named in @{}@)", target, stack->root, instance,
                                   authored_in.identifier),
                       fmt::format("UnresolvedPrimPath {{ layer: {}, target: {}, site: {} }}", debug(stack->root),
                                   debug(target), debug(instance))});
    return std::nullopt;
  }
  // The map starts afresh from this arc: with target /Model and instance /World/Robot, /Model/Leg
  // lands at /World/Robot/Leg.
  return site_at(stack, target, PathMap::from(target, instance));
}

}  // namespace usd
