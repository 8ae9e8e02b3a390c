#pragma once

// Grabbing a point of a body with a ray and pulling it towards a target.

#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace tarvensim::plugins::pickdrag {

/// A world's drag: while `link` is set, each step pulls the grabbed point of that
/// low-level link towards `target` with three soft rows (one per world axis). The
/// application moves `target` and ends the drag by clearing `link`.
class PickDrager final : public tarvensim_core::anyset::Storable<PickDrager, tarvensim_core::plugin::AnyData> {
public:
  /// Casts `ray` into the world (its direction need not be unit length) and, when
  /// the closest hit is a collider of a movable link, starts dragging that link at
  /// the hit point (target = hit point) and returns the hit point. Absent, with the
  /// drag left as it was: no hit, a hit on the fixed world or a mocap body, a ray
  /// of zero or non-finite direction, or no broad-phase workspace to cast against
  /// (logged as "pick raycast failed: {}"). Creates the world's `PickDrager` on
  /// the first hit.
  static std::optional<Eigen::Vector3f> pick(const tarvensim_core::model::Model& model,
                                             tarvensim_core::data::InstanceState& world,
                                             const phys_collision::raycast::Ray& ray);

  /// Low-level link being dragged; absent: no drag.
  std::optional<std::uint64_t> link;
  /// The grabbed point in the link's frame.
  Eigen::Vector3f local_anchor = Eigen::Vector3f::Zero();
  /// The dragged link and its ancestors, nearest first (the world excluded).
  tarvensim_core::utils::LinkTraversalPath path;
  tarvensim_core::model::constraint::ConstraintForceModel force_params =
      tarvensim_core::model::constraint::ConstraintForceModel::acceleration_spring(1000.0f, 100.0f);
  /// World point the grabbed point is pulled to.
  Eigen::Vector3f target = Eigen::Vector3f::Zero();
};

}  // namespace tarvensim::plugins::pickdrag

TARVEN_TYPE_NAME(tarvensim::plugins::pickdrag::PickDrager, "tarvensim::plugins::pickdrag::PickDrager");
