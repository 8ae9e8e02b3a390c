#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_task.hpp"

#include <cmath>
#include <functional>

#include "phys_collision/collision_tasks/sdf_pair_tester/optimizer.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {

concave_manifold::ConcaveManifold test_sdf_pair(const SdfPair& pair, const shapes::container::ShapeContainer* container,
                                                const SdfPairOptions& options) {
  const float m = tarven_utils::fmax(pair.margin, 0.0f);
  if (std::isinf(m)) return {};
  const auto view_a = sdf_pair_field_view(pair.shape_a, container, m);
  if (!view_a) return {};
  const auto view_b = sdf_pair_field_view(pair.shape_b, container, m);
  if (!view_b) return {};
  SdfContactSetBuilder set;
  if (const auto frame = SdfPairFrame::create(*view_a, *view_b, pair)) {
    for (const Eigen::Vector3f& seed : seed_points(frame->query_box, options.initial_points)) {
      const auto optimised = optimize_sdf_query_point(*view_a, *view_b, *frame, seed, options);
      if (!optimised) continue;
      if (const auto contact = filtered_sdf_candidate(*view_a, *view_b, *frame, *optimised, options, pair.margin)) {
        set.push(*contact, options);
      }
    }
  }
  return set.into_manifold(pair, options);
}

}  // namespace phys_collision::collision_tasks::sdf_pair_tester

namespace phys_collision::collision_tasks::traits {

void SdfPairTask<batches::SdfPairItem>::execute_batch(std::span<const batches::SdfPairItem> items,
                                                      reduction::BatchesReductionContext& reduction,
                                                      phys_collision::traits::CollisionCallBack& callback,
                                                      const shapes::container::ShapeContainer* container,
                                                      const batches::SdfPairSettings& settings) {
  if (items.empty()) return;
  if (container == nullptr) tarven_utils::fault("ShapeContainer is required for SDF pair collision");
  for (const batches::SdfPairItem& item : items) {
    const auto manifold = sdf_pair_tester::test_sdf_pair(item, container, settings);
    if (manifold.count == 0) continue;
    callback.on_pair_complete(reduction.slot(item.handle).pair_id, phys_collision::traits::ManifoldRef(std::cref(manifold)));
  }
}

}  // namespace phys_collision::collision_tasks::traits
