#pragma once

// The sites that hold opinions about one prim, strongest first.
//
// Strength order at each site: the site itself (its layer stack, strongest layer first),
// then its inherits, its selected variants, its references, its payloads; specializes
// come after everything else. A prim's index starts from its parent's: every site of the
// parent contributes the site of the same child name.

#include <string>
#include <vector>

#include "path_map.hpp"
#include "usd/composition_error.hpp"
#include "usd/layer_stack.hpp"

namespace usd {

struct Site {
  const LayerStack* stack = nullptr;
  /// The prim's path in the stack's namespace (may hold variant selections).
  std::string path;
  /// From the stack's namespace into the stage's.
  PathMap map = PathMap::identity();
};

/// A spec of one site, with the layer that holds it.
struct Opinion {
  const Layer* layer;
  const Spec* spec;
  const Site* site;
};

/// The specs at `path` of each site, strongest first; `path_of` turns a site's prim
/// path into the wanted spec path (a property path, say).
template <class PathOf>
std::vector<Opinion> opinions(const std::vector<Site>& sites, PathOf path_of) {
  std::vector<Opinion> out;
  for (const Site& site : sites) {
    std::string path = path_of(site.path);
    for (const Layer* layer : site.stack->layers) {
      if (const Spec* spec = layer->spec(path)) out.push_back({layer, spec, &site});
    }
  }
  return out;
}

class PrimIndexer {
 public:
  PrimIndexer(LayerCache& cache, std::vector<CompositionError>& errors) : cache_(cache), errors_(errors) {}

  /// The index of the child `name` of the prim indexed by `parent`.
  std::vector<Site> child_index(const std::vector<Site>& parent, const std::string& name);

 private:
  LayerCache& cache_;
  std::vector<CompositionError>& errors_;

  struct Expansion {
    std::vector<Site> sites;
    std::vector<std::pair<const LayerStack*, std::string>> visiting;
    std::vector<Site> specializes;
  };

  void expand(Site site, Expansion& expansion);
  void add_inherits(const Site& site, const std::vector<Opinion>& here, Expansion& expansion);
  void add_variants(const Site& site, const std::vector<Opinion>& here, Expansion& expansion);
  void add_arcs(const Site& site, const std::vector<Opinion>& here, const std::string& field, Expansion& expansion);
  bool is_cycle(const LayerStack* stack, const std::string& path, const Site& from, const Expansion& expansion);
};

}  // namespace usd
