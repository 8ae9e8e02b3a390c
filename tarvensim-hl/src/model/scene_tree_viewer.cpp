/*
 * Resolves names and indices of a compiled model into views of its links, geoms, joints and
 * bodies. Name lookups go through the model's name tables, and an unknown name is a fault. The
 * viewer keeps pointers to the model and to two objects in its store, so the model must outlive
 * it.
 */
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

#include <string>

#include <fmt/core.h>

#include "index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_hl::model {

using tarvensim_core::model::scene::LowPhyScene;

SceneTreeViewer::SceneTreeViewer(const tarvensim_core::model::Model& model)
    : model_(&model),
      scene_(&tarvensim_core::query::query<const LowPhyScene&>(model.store())),
      apparent_(&tarvensim_core::query::query<const apparent::ApparentModel&>(model.store())) {}

link::LinkView SceneTreeViewer::get_link_by_name(std::string_view name) const {
  const auto it = apparent_->link_names.find(std::string(name));
  if (it == apparent_->link_names.end()) tarven_utils::fault(fmt::format("failed to get link by name:{}", name));
  return link(it->second);
}

// The link list and the low-level maps run in parallel, so one user-level index selects from both.
link::LinkView SceneTreeViewer::link(std::uint64_t index) const {
  return link::LinkView{*model_, *scene_, *apparent_, at_checked(apparent_->links, index),
                        at_checked(apparent_->low_link_maps, index), index};
}

collider::GeometryView SceneTreeViewer::get_geom_by_name(std::string_view name) const {
  const auto it = apparent_->geom_names.find(std::string(name));
  if (it == apparent_->geom_names.end()) tarven_utils::fault(fmt::format("missing geom :{}", name));
  return geom(it->second);
}

collider::GeometryView SceneTreeViewer::geom(std::uint64_t index) const {
  // One geom may map to several low-level colliders, described by the first index and a count.
  const collider::GeomLowMap& low = at_checked(apparent_->geom_low_maps, index);
  return collider::GeometryView{*model_,   *scene_,           *apparent_, at_checked(apparent_->geoms, index),
                                index,     low.first_collider, low.collider_count};
}

joint::JointView SceneTreeViewer::get_joint_by_name(std::string_view name) const {
  // The joint view receives the joint's record and no index, unlike the link and geom views.
  return joint::JointView{*model_, joint::get_joint_by_name(*apparent_, name)};
}

body::BodyView SceneTreeViewer::body(std::uint64_t index) const {
  return body::BodyView{*model_, *scene_, *apparent_, at_checked(apparent_->bodies, index)};
}

}  // namespace tarvensim_hl::model
