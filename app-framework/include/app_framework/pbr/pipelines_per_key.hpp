#pragma once

// Pipelines specialised per key, and the tracker that says which mesh entities need
// their pipelines made again.
//
// SpecializedPipelines<K> (the render world's one per pipeline kind) queues one pipeline
// per distinct key and counts how many it made. DirtySpecializations collects, each
// frame, the mesh entities whose mesh, material or material state changed and the views
// whose key changed (those are "wiped": every visible mesh is specialised again).
// PendingMeshMaterialQueues holds, per view, the entities skipped because their material
// was not ready yet; they are made dirty again at the next extraction.

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"

namespace app_framework::pbr {

template <class Key>
class SpecializedPipelines {
public:
  /// The pipeline of `key`, queued through `queue(key)` the first time the key is seen.
  render::CachedPipelineId specialize(const Key& key, const std::function<render::CachedPipelineId(const Key&)>& queue) {
    if (auto found = ids_.find(key); found != ids_.end()) return found->second;
    ++made_;
    return ids_.emplace(key, queue(key)).first->second;
  }
  /// How many pipelines were specialised (one per distinct key).
  std::size_t specialization_count() const { return made_; }

private:
  std::map<Key, render::CachedPipelineId> ids_;
  std::size_t made_ = 0;
};

struct DirtySpecializations {
  std::set<ecs::Entity> changed_renderables;
  std::set<ecs::Entity> removed_renderables;
  std::set<ecs::Entity> changed_views;

  /// The entities of `visible` to specialise for `view`: all of them when the view was
  /// wiped, else those changed.
  std::vector<ecs::Entity> iter_to_specialize(ecs::Entity view, const std::vector<ecs::Entity>& visible) const;
  bool is_view_wiped(ecs::Entity view) const { return changed_views.contains(view); }
  void clear();
};

struct PendingMeshMaterialQueues {
  std::map<ecs::Entity, std::set<ecs::Entity>> pending;  ///< view → entities
  /// Moves every pending entity into the dirty set and empties the queues.
  void promote_to_dirty(DirtySpecializations& dirty);
};

}  // namespace app_framework::pbr
