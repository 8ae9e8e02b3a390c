#pragma once

// The sites that hold opinions about one prim, strongest first.
//
// Strength order at each site: the site itself (its layer stack, strongest layer first),
// then its inherits, its selected variants, its references, its payloads; specializes
// come after everything else. A prim's index starts from its parent's: every site of the
// parent contributes the site of the same child name.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "path_map.hpp"
#include "site_paths.hpp"
#include "usd/composition_error.hpp"
#include "usd/layer_stack.hpp"

namespace usd {

/// A layer of a site's stack, by its place in the stack, and the site's path entry there.
struct LayerEntry {
  std::uint32_t layer;
  PathTable::Id id;
};

struct Site {
  const LayerStack* stack = nullptr;
  /// The prim's path in the stack's namespace (may hold variant selections), as an entry of
  /// the indexer's site paths: a child's is made from its parent's, so that no site builds
  /// a text as long as its depth.
  SitePaths::Id path = 0;
  /// From the stack's namespace into the stage's.
  PathMap map = PathMap::identity();
  /// The entry of `path` in the path table of each layer that holds something at or under
  /// it, in the stack's order. Specs are found by these entries, a child's from its
  /// parent's, so that no look-up reads a path's text, whose length grows with the depth;
  /// and a site that few layers of a large stack hold costs those few.
  std::vector<LayerEntry> entries;
  /// The entries of the child prims by name, made on the first look-up in a site that many
  /// layers hold: n layers that each add one child to a prim cost n, where looking up
  /// each child in every layer would cost n².
  mutable std::shared_ptr<const std::unordered_map<std::string_view, std::vector<LayerEntry>>> child_entries;
};

/// The site at `path`, entered in `paths`, its entries found from the path's text.
Site site_at(SitePaths& paths, const LayerStack* stack, std::string_view path, PathMap map);
/// The site of the child prim `name` of `parent`, its entries found from the parent's.
Site child_site(SitePaths& site_paths, const Site& parent, std::string_view name);

/// A spec of one site, with the layer that holds it.
struct Opinion {
  const Layer* layer;
  const Spec* spec;
  const Site* site;
};

/// An arc with the layer that wrote it, which anchors its asset path.
struct AuthoredArc {
  CompositionArc arc;
  const Layer* layer;
};

/// The specs of each site, strongest first: of the site's prim, or of its property `property`.
std::vector<Opinion> opinions(std::span<const Site> sites, std::string_view property = {});

class PrimIndexer {
 public:
  PrimIndexer(LayerCache& cache, std::vector<CompositionError>& errors) : cache_(cache), errors_(errors) {}

  /// The index of the child `name` of the prim indexed by `parent`.
  std::vector<Site> child_index(const std::vector<Site>& parent, const std::string& name);
  /// The site at `path` of `stack`.
  Site site_at(const LayerStack* stack, std::string_view path, PathMap map) {
    return usd::site_at(site_paths_, stack, path, std::move(map));
  }
  /// The text of a site's path.
  std::string path_text(const Site& site) const { return site_paths_.text(site.path); }

 private:
  LayerCache& cache_;
  std::vector<CompositionError>& errors_;
  /// The paths of every site indexed, in every layer stack's namespace.
  SitePaths site_paths_;

  struct Expansion {
    std::vector<Site> sites;
    /// The sites whose arcs are being followed, by their place in `sites`.
    std::vector<std::size_t> visiting;
    std::vector<Site> specializes;
  };
  /// One site whose arcs are being followed, with how far it got.
  struct Expanding;

  /// Adds `site` and, depth first, the sites its arcs reach. The sites being followed wait
  /// on an explicit stack: chains of arcs can be as long as a layer has prims.
  void expand(Site site, Expansion& expansion);
  Expanding begin(Site site, Expansion& expansion);
  /// The next site an arc of `expanding` reaches, strongest arc kind first; none once its
  /// inherits, variants, references and payloads are all followed.
  std::optional<Site> next_site(Expanding& expanding, Expansion& expansion);
  /// Queues the specializes of a site whose other arcs are followed.
  void finish(const Expanding& expanding, Expansion& expansion);
  std::string variant_selection(const std::string& set, const Expansion& expansion) const;
  std::optional<Site> arc_site(const Site& site, const std::string& instance, const CompositionArc& arc,
                               const Layer& authored_in);
  bool is_cycle(const LayerStack* stack, const std::string& path, const Site& from, const Expansion& expansion);
};

}  // namespace usd
