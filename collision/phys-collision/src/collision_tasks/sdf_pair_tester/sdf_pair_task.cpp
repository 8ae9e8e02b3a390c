#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_task.hpp"

#include <cmath>
#include <functional>
#include <variant>

#include "phys_collision/collision_tasks/sdf_pair_tester/optimizer.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::collision_tasks::sdf_pair_tester {
namespace {

/// The pair as its fields are sampled. A sphere is the same in every orientation, so
/// its own is dropped and the contacts do not depend on how it is turned: on side A it
/// takes the world's axes, on side B the axes of A, so that its boxes stay axis-aligned
/// in A's frame. Turned with a rolling ball, the box of its inner box in A's frame
/// reached up to √3·r from its centre, and most seeds in that box lay outside its
/// turned domain box, where its field cannot be sampled: the ball kept a few seeds or
/// none, and lost its contacts.
SdfPair as_sampled(const SdfPair& pair) {
  SdfPair sampled = pair;
  using shapes::shape::Sphere;
  if (std::holds_alternative<Sphere>(pair.shape_a)) sampled.orientation_a = Eigen::Quaternionf::Identity();
  if (std::holds_alternative<Sphere>(pair.shape_b)) sampled.orientation_b = sampled.orientation_a;
  return sampled;
}

}  // namespace

concave_manifold::ConcaveManifold test_sdf_pair(const SdfPair& item, const shapes::container::ShapeContainer* container,
                                                const SdfPairOptions& options) {
  const SdfPair pair = as_sampled(item);
  const float m = tarven_utils::fmax(pair.margin, 0.0f);
  if (std::isinf(m)) return {};
  const auto view_a = sdf_pair_field_view(pair.shape_a, container, m);
  if (!view_a) return {};
  const auto view_b = sdf_pair_field_view(pair.shape_b, container, m);
  if (!view_b) return {};
  const auto* sphere = std::get_if<shapes::shape::Sphere>(&pair.shape_b);
  SdfContactSetBuilder set;
  if (const auto frame = SdfPairFrame::create(*view_a, *view_b, pair)) {
    for (const Eigen::Vector3f& seed : seed_points(frame->query_box, options.initial_points)) {
      const auto optimised = optimize_sdf_query_point(*view_a, *view_b, *frame, seed, options);
      if (!optimised) continue;
      const auto contact =
          sphere != nullptr
              ? filtered_sphere_candidate(*view_a, *view_b, *frame, *optimised, sphere->radius, options, pair.margin)
              : filtered_sdf_candidate(*view_a, *view_b, *frame, *optimised, options, pair.margin);
      if (contact) set.push(*contact, options);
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
