#include "tarvensim_collision/query/narrow_phase_query.hpp"

#include <algorithm>
#include <chrono>

#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_collision/low/model/convert_shape.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/transform_ops.hpp"
#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace tarvensim_collision::query {

namespace {

namespace cs = phys_collision::shapes::shape;
using tarvensim_core::model::collider::BodyKind;
using tarvensim_core::model::collider::Collider;
using LowShape = tarvensim_core::model::collider::Shape;
using velkora_math::spatial::transform::PluckerTransform;

/// Shapes that extend or face along the collision shapes' +Y axis.
bool needs_axis_fix(const LowShape& shape) {
  return std::holds_alternative<LowShape::Cylinder>(shape.value) ||
         std::holds_alternative<LowShape::Capsule>(shape.value) ||
         std::holds_alternative<LowShape::InfinitePlane>(shape.value) ||
         std::holds_alternative<LowShape::HField>(shape.value);
}

/// A plane with a cuboid or a sphere: the tester's feature ids are stable.
bool trusts_features(const cs::Shape& a, const cs::Shape& b) {
  const auto plane_with = [](const cs::Shape& plane, const cs::Shape& other) {
    return plane.kind() == cs::ShapeKind::InfinitePlane &&
           (other.kind() == cs::ShapeKind::Cuboid || other.kind() == cs::ShapeKind::Sphere);
  };
  return plane_with(a, b) || plane_with(b, a);
}

/// A height field is tested by its plug-in only.
bool has_tester(const cs::Shape& shape, const phys_collision::collision_tasks::batches::Batches& batches) {
  const auto* field = shape.get<cs::HeightField>();
  return field == nullptr || batches.plugins.contains(field->plugin_id);
}

struct ShapePose {
  Eigen::Quaternionf rotation;
  Eigen::Vector3f position;
};

/// Owner transform ∘ collider pose, with the shape-axis fix for shapes along +Y.
ShapePose shape_pose(const Collider& c, std::span<const PluckerTransform> transforms, std::uint64_t link_count,
                     const Eigen::Quaternionf& fix) {
  const std::uint64_t node = c.parent.kind == BodyKind::Mocap ? link_count + c.parent.index : c.parent.index;
  const PluckerTransform& transform = transforms[node];
  const auto body = tarvensim_hl::model::pose_from_transform(transform);
  Eigen::Quaternionf rotation = body.rotation * c.rotation;
  if (needs_axis_fix(c.shape)) rotation = rotation * fix;
  return {rotation.normalized(), body.position + transform.rotation.transpose() * c.translation};
}

/// The detector's cost, pushed as "collision_detector" (whole microseconds) while
/// the profiler switch is on; no clock is read while it is off.
class DetectorScope {
public:
  DetectorScope() : timing_(velkora_profiler::runtime_state::PROFILER().enabled) {
    if (timing_) start_ = std::chrono::steady_clock::now();
  }
  DetectorScope(const DetectorScope&) = delete;
  DetectorScope& operator=(const DetectorScope&) = delete;

  ~DetectorScope() {
    if (!timing_ || !velkora_profiler::runtime_state::PROFILER().enabled) return;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
    velkora_profiler::custom_metrics::enable::get_metrics_cache().force_push(
        velkora_profiler::CustomMetric("collision_detector", static_cast<double>(micros)));
  }

private:
  bool timing_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace

void NarrowPhaseQuery::clear() {
  detector_.reset();
  contacts_.clear_detection();
}

std::expected<NarrowPhaseResult, QueryError> NarrowPhaseQuery::compute(
    const tarvensim_core::model::Model::Store& model, std::span<const PluckerTransform> transforms,
    std::span<const std::pair<std::uint64_t, std::uint64_t>> pairs) {
  using tarvensim_core::query::query;
  const auto& [scene, complex, options] =
      query<const tarvensim_core::model::scene::LowPhyScene&, const low::model::ComplexLowCollisionShapes&,
            const low::model::CollisionOptions&>(model);

  const std::uint64_t collider_count = scene.colliders.size();
  for (const auto& [a, b] : pairs) {
    for (const std::uint64_t c : {a, b}) {
      if (c >= collider_count) return std::unexpected(QueryError::index_out_of_bounds(collider_count, c));
    }
  }
  const std::uint64_t node_count = scene.links.size() + scene.mocaps.size();
  if (transforms.size() < node_count) {
    return std::unexpected(QueryError::index_out_of_bounds(transforms.size(), node_count - 1));
  }

  DetectorScope scope;
  detector_.reset();
  detector_.batches.sdf_settings = phys_collision::collision_tasks::sdf_pair_tester::sdf_pair_options(
      options.sdf_initpoints, options.sdf_iterations);
  const Eigen::Quaternionf fix = low::detect::axis_fix_rotation(scene.shape_axis);
  for (const auto& [first, second] : pairs) {
    const std::uint64_t ia = std::min(first, second);
    const std::uint64_t ib = std::max(first, second);
    const Collider& a = scene.colliders[ia];
    const Collider& b = scene.colliders[ib];
    const auto links = low::detect::pair_links(scene.links, a, b);
    if (!links) continue;
    const auto shape_a = low::model::convert_shape(a.shape, &complex);
    const auto shape_b = low::model::convert_shape(b.shape, &complex);
    if (!shape_a || !shape_b) continue;
    if (!has_tester(*shape_a, detector_.batches) || !has_tester(*shape_b, detector_.batches)) continue;
    const ShapePose pose_a = shape_pose(a, transforms, scene.links.size(), fix);
    const ShapePose pose_b = shape_pose(b, transforms, scene.links.size(), fix);
    const Eigen::Vector3f offset_b = pose_b.position - pose_a.position;
    const float margin =
        options.override_contact_margin ? *options.override_contact_margin : tarven_utils::fmax(a.margin, b.margin);
    const std::uint64_t pair_id = detector_.pairs.size();
    detector_.batches.push(pair_id, {*shape_a, *shape_b, offset_b, pose_a.rotation, pose_b.rotation},
                           &complex.shape_sets, margin);
    detector_.pairs.push_back({links->first, links->second, ia, ib, pose_a.rotation, pose_a.position, margin,
                               trusts_features(*shape_a, *shape_b)});
  }

  contacts_.clear_detection();
  low::detect::ContactCallback callback(contacts_.set, detector_.pairs);
  detector_.batches.execute(&complex.shape_sets, callback);

  NarrowPhaseResult result;
  const auto& contacts = contacts_.set.contacts;
  if (!contacts.empty()) {
    result.first_pair = tarvensim_core::utils::OrderedPair::from({contacts[0].collider_a, contacts[0].collider_b});
  }
  result.num_contacts = contacts.size();
  result.num_pairs = pairs.size();
  result.collision_free = contacts.empty();
  return result;
}

}  // namespace tarvensim_collision::query
