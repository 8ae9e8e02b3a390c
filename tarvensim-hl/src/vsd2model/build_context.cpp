/*
 * Rebuilds the runtime modules derived from the cooked artifacts and puts them in the model's
 * store. Each sync makes its module anew from the full artifact list, so it has to be called again
 * after that list changes.
 */
#include "tarvensim_hl/vsd2model/build_context.hpp"

#include "tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp"
#include "tarvensim_core/model/asset/sdf/runtime_sdf_octree_bounds.hpp"

namespace tarvensim_hl::vsd2model {

namespace {

/// Replaces the content of the stored module, or adds it (a fresh model uid).
template <class M>
void store(tarvensim_core::model::Model& model, M module) {
  if (M* stored = model.store_mut().template try_get_mut<M>()) {
    *stored = std::move(module);
  } else {
    model.add_module(std::move(module));
  }
}

}  // namespace

void BuildContext::sync_runtime_convex_hull_index() {
  using tarvensim_core::model::asset::convex::RuntimeConvexHullIndex;
  store(model, RuntimeConvexHullIndex::from_prepared_hulls(artifacts.hulls));
}

void BuildContext::sync_runtime_sdf_octree_index() {
  std::vector<phys_geom::aabb3::Aabb3> bounds;
  bounds.reserve(artifacts.sdf_octrees.size());
  // Bounds keep the order of the octrees, so entry i belongs to octree i; with no octrees an empty
  // module is stored.
  for (const auto& octree : artifacts.sdf_octrees) bounds.push_back(octree.mesh_bound);
  store(model, tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds(std::move(bounds)));
}

}  // namespace tarvensim_hl::vsd2model
