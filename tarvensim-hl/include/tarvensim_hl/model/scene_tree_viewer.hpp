#pragma once

// Access by name to the links, joints, geometries and bodies of a compiled model.

#include <cstdint>
#include <string_view>

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/body/body_view.hpp"
#include "tarvensim_hl/model/collider/geometry_view.hpp"
#include "tarvensim_hl/model/joint/joint_view.hpp"
#include "tarvensim_hl/model/link/descendent_links_iter.hpp"
#include "tarvensim_hl/model/link/link_view.hpp"

namespace tarvensim_hl::model {

/// Borrows a model's low-level scene and named model and hands out views of one
/// link, joint, geometry or body. Cheap to make; never outlives the model.
class SceneTreeViewer {
public:
  /// Faults with "Type not found: ..." when the model lacks `LowPhyScene` or `ApparentModel`.
  explicit SceneTreeViewer(const tarvensim_core::model::Model& model);

  const tarvensim_core::model::Model& model() const { return *model_; }
  const tarvensim_core::model::scene::LowPhyScene& scene() const { return *scene_; }
  const apparent::ApparentModel& apparent() const { return *apparent_; }

  /// Faults with "failed to get link by name:{}" for an unknown name.
  link::LinkView get_link_by_name(std::string_view name) const;
  /// The link of a user link index (index faults beyond the lists).
  link::LinkView link(std::uint64_t index) const;

  /// Faults with "missing geom :{}" for an unknown name.
  collider::GeometryView get_geom_by_name(std::string_view name) const;
  collider::GeometryView geom(std::uint64_t index) const;

  /// Faults with "Joint name: '{}' not found in the model" for an unknown name.
  joint::JointView get_joint_by_name(std::string_view name) const;

  body::BodyView body(std::uint64_t index) const;

private:
  const tarvensim_core::model::Model* model_;
  const tarvensim_core::model::scene::LowPhyScene* scene_;
  const apparent::ApparentModel* apparent_;
};

}  // namespace tarvensim_hl::model
