/*
 * Tests given collider pairs at transforms supplied by the caller and reports whether any touch
 * and which pair came first. Indices are checked before stored state changes; then each usable
 * pair is queued with its shapes and relative pose, and the whole queue is executed in one go. The
 * detector and the contact storage are members reused between calls, so each run resets them, and
 * the contacts of the last run stay until the next run or a clear.
 */
#include "tarvensim_collision/query/narrow_phase_query.hpp"

#include <algorithm>

#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/detect/pair_input.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_collision/low/model/convert_shape.hpp"
#include "tarvensim_collision/low/model/inertial_parents.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_collision::query {

using tarvensim_core::model::collider::BodyKind;
using tarvensim_core::model::collider::Collider;
using velkora_math::spatial::transform::PluckerTransform;

void NarrowPhaseQuery::clear() {
  detector_.reset();
  contacts_.clear_detection();
}

std::expected<NarrowPhaseResult, QueryError> NarrowPhaseQuery::compute(
    const tarvensim_core::model::Model::Store& model, std::span<const PluckerTransform> transforms,
    std::span<const std::pair<std::uint64_t, std::uint64_t>> pairs) {
  using tarvensim_core::query::query;
  const auto& [scene, complex, options, inertial_parents] =
      query<const tarvensim_core::model::scene::LowPhyScene&, const low::model::ComplexLowCollisionShapes&,
            const low::model::CollisionOptions&, const low::model::InertialParents&>(model);

  const std::uint64_t collider_count = scene.colliders.size();
  for (const auto& [a, b] : pairs) {
    for (const std::uint64_t c : {a, b}) {
      if (c >= collider_count) return std::unexpected(QueryError::index_out_of_bounds(collider_count, c));
    }
  }
  // One transform is needed per link and per mocap body. With no nodes at all the comparison is
  // false, so node_count - 1 is never computed from zero.
  const std::uint64_t node_count = scene.links.size() + scene.mocaps.size();
  if (transforms.size() < node_count) {
    return std::unexpected(QueryError::index_out_of_bounds(transforms.size(), node_count - 1));
  }

  low::detect::DetectorScope scope;
  detector_.reset();
  detector_.batches.sdf_settings = phys_collision::collision_tasks::sdf_pair_tester::sdf_pair_options(
      options.sdf_initpoints, options.sdf_iterations);
  const Eigen::Quaternionf fix = low::detect::axis_fix_rotation(scene.shape_axis);
  const auto owner_node = [&](const Collider& c) {
    // Mocap bodies come after the links: with 3 links, mocap body 1 reads transform 4.
    return c.parent.kind == BodyKind::Mocap ? scene.links.size() + c.parent.index : c.parent.index;
  };
  for (const auto& [first, second] : pairs) {
    // The lower index becomes A, so (5, 2) and (2, 5) give the same record and the same direction
    // of offset.
    const std::uint64_t ia = std::min(first, second);
    const std::uint64_t ib = std::max(first, second);
    const Collider& a = scene.colliders[ia];
    const Collider& b = scene.colliders[ib];
    const auto links = low::detect::pair_links(inertial_parents.parents, a, b);
    // Pairs with no link pair, no converted shape or no tester are passed over. They take no pair
    // id but still count in num_pairs, which is the number asked for.
    if (!links) continue;
    const auto shape_a = low::model::convert_shape(a.shape, &complex);
    const auto shape_b = low::model::convert_shape(b.shape, &complex);
    if (!shape_a || !shape_b) continue;
    if (!low::detect::has_tester(*shape_a, detector_.batches) || !low::detect::has_tester(*shape_b, detector_.batches)) continue;
    const auto pose_a = low::detect::collider_world_pose(a, transforms[owner_node(a)], fix);
    const auto pose_b = low::detect::collider_world_pose(b, transforms[owner_node(b)], fix);
    // The tester gets B's position relative to A, and A's own position goes into the pair record
    // instead.
    const Eigen::Vector3f offset_b = pose_b.position - pose_a.position;
    // An override replaces both colliders' margins; without one the larger wins, so 0.01 and 0.02
    // give 0.02.
    const float margin =
        options.override_contact_margin ? *options.override_contact_margin : tarven_utils::fmax(a.margin, b.margin);
    // Read before the record is appended, so the id equals the record's index. The two pushes must
    // stay together, or later ids would point at the wrong pair.
    const std::uint64_t pair_id = detector_.pairs.size();
    detector_.batches.push(pair_id, {*shape_a, *shape_b, offset_b, pose_a.rotation, pose_b.rotation},
                           &complex.shape_sets, margin);
    detector_.pairs.push_back(
        {links->first, links->second, ia, ib, pose_a.position, margin, low::detect::trusts_features(*shape_a, *shape_b)});
  }

  contacts_.clear_detection();
  // Filled as a refill: the new pairs are put in order once, not each as it comes.
  contacts_.set.touching_pairs.begin_refill();
  low::detect::ContactCallback callback(contacts_.set, detector_.pairs);
  detector_.batches.execute(&complex.shape_sets, callback);
  contacts_.set.touching_pairs.end_refill();
  scope.close();

  NarrowPhaseResult result;
  const auto& contacts = contacts_.set.contacts;
  // The first pair comes from the first stored contact, so it can be read only when the list is
  // not empty.
  if (!contacts.empty()) {
    result.first_pair = tarvensim_core::utils::OrderedPair::from({contacts[0].collider_a, contacts[0].collider_b});
  }
  result.num_contacts = contacts.size();
  result.num_pairs = pairs.size();
  result.collision_free = contacts.empty();
  return result;
}

}  // namespace tarvensim_collision::query
