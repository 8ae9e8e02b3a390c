#include "tarvensim_collision/low/detect/collision_stage.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include <fmt/core.h>

#include "phys_collision/collision_tasks/sdf_pair_tester/sdf_pair_records.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_pairs.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_collision/low/data/active_contacts.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/detect/contact_cap_reached.hpp"
#include "tarvensim_collision/low/detect/pair_input.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_collision/low/model/convert_shape.hpp"
#include "tarvensim_collision/low/model/inertial_parents.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"

namespace tarvensim_collision::low::detect {

namespace {

using tarvensim_core::model::collider::BodyKind;
using tarvensim_core::model::collider::Collider;

using data::KeptHullAnswersList;

class PairPusher {
public:
  PairPusher(const tarvensim_core::pipeline::StepContext& ctx, CollisionDetector& detector,
             const tarvensim_core::model::scene::LowPhyScene& scene, const model::CollisionOptions& options,
             const model::InertialParents& inertial_parents, KeptHullAnswersList& hull_answers,
             KeptHullAnswersList& new_hull_answers)
      : detector_(detector),
        hull_answers_(hull_answers),
        new_hull_answers_(new_hull_answers),
        scene_(scene),
        colliders_(scene.colliders),
        inertial_parents_(inertial_parents.parents),
        complex_(ctx.model.store().try_get<model::ComplexLowCollisionShapes>()),
        options_(options),
        transforms_(tarvensim_core::query::query<const tarvensim_core::data::kinematics::GlobalTransforms&>(
            std::as_const(ctx.world))),
        owners_(transforms_.transforms),
        fix_(axis_fix_rotation(scene_.shape_axis)) {
    if (const auto* sizes = std::as_const(ctx.world).try_get<tarvensim_hl::model::collider::GeomSizes>()) {
      collider_to_geom_ =
          tarvensim_core::query::query<const tarvensim_hl::model::apparent::ApparentModel&>(ctx.model.store())
              .collider_to_geom;
      geom_sizes_ = sizes->sizes;
    }
    if (const auto* ws = ctx.pipeline_data.data.try_get<tarvensim_broadphase::impls::stage::BroadPhaseWorkspace>()) {
      node_rotations_ = &ws->world_bounds;
    }
    detector_.poses.assign(scene_.colliders.size(), std::nullopt);
  }

  void push(tarvensim_core::utils::OrderedPair candidate) {
    const Collider& a = collider(candidate.low);
    const Collider& b = collider(candidate.high);
    const auto links = pair_links(inertial_parents_, a, b);
    if (!links) return;
    const auto shape_a = collision_shape(a, candidate.low);
    const auto shape_b = collision_shape(b, candidate.high);
    if (!shape_a || !shape_b) return;
    if (!has_tester(*shape_a, detector_.batches) || !has_tester(*shape_b, detector_.batches)) return;
    const auto [pose_a, pose_b] = world_poses(candidate.low, candidate.high);
    const Eigen::Vector3f offset_b = pose_b->position - pose_a->position;
    const float margin = options_.override_contact_margin ? *options_.override_contact_margin
                                                          : tarven_utils::fmax(a.margin, b.margin);
    detector_.batches.push(pushed_,
                           {*shape_a, *shape_b, offset_b, pose_a->rotation, pose_b->rotation,
                            kept_hull_answers(candidate, *shape_a, *shape_b)},
                           complex_ ? &complex_->shape_sets : nullptr, margin);
    ++pushed_;
    detector_.pairs.emplace_back(links->first, links->second, candidate.low, candidate.high, pose_a->position, margin,
                                 trusts_features(*shape_a, *shape_b));
  }

  /// Room for `count` more pairs new to the kept answers: a pass's searches write through
  /// pointers into them, which no later push of the pass may move. A world without hulls
  /// pushes none.
  void reserve_new_hull_answers(std::size_t count) {
    if (complex_ == nullptr || complex_->convex_hull_ids.empty()) return;
    new_hull_answers_.reserve(new_hull_answers_.size() + count);
  }

  /// Starts the next pass over the candidates: the batches and the pair list emptied
  /// (capacity kept), pair ids from 0 again; the poses formed so far stay.
  void next_pass() {
    detector_.batches.clear();
    detector_.pairs.clear();
    pushed_ = 0;
  }

  const phys_collision::shapes::container::ShapeContainer* shape_sets() const {
    return complex_ ? &complex_->shape_sets : nullptr;
  }

  /// The world's global transforms, as looked up once for the poses.
  const tarvensim_core::data::kinematics::GlobalTransforms& transforms() const { return transforms_; }

private:
  /// A pair of two hulls: its kept answers, marked pushed; a new pair's (none yet) are
  /// held aside until the detection ends (`merge_hull_answers`).
  phys_collision::collision_tasks::HullPairAnswers* kept_hull_answers(tarvensim_core::utils::OrderedPair candidate,
                                                                      const phys_collision::shapes::shape::Shape& a,
                                                                      const phys_collision::shapes::shape::Shape& b) {
    using phys_collision::shapes::shape::ShapeKind;
    if (a.kind() != ShapeKind::ConvexHull || b.kind() != ShapeKind::ConvexHull) return nullptr;
    const auto at = std::lower_bound(hull_answers_.begin(), hull_answers_.end(), candidate,
                                     [](const auto& entry, const auto& key) { return entry.first < key; });
    data::KeptHullAnswers& kept = at != hull_answers_.end() && at->first == candidate
                                      ? at->second
                                      : new_hull_answers_.emplace_back(candidate, data::KeptHullAnswers{}).second;
    kept.pushed = true;
    return &kept.answers;
  }

  const Collider& collider(std::uint64_t index) const {
    if (index >= colliders_.size()) {
      tarven_utils::fault(fmt::format("invalid collider index {} ({})", index, colliders_.size()));
    }
    return colliders_[index];
  }

  /// The collider's shape for the narrow phase, sized by the world's entry if it has
  /// one; without an entry the model's shape is converted where it lies, not copied.
  std::optional<phys_collision::shapes::shape::Shape> collision_shape(const Collider& c,
                                                                      std::uint64_t collider_index) const {
    const std::array<float, 3>* size = size_of(collider_index);
    return size == nullptr ? model::convert_shape(c.shape, complex_)
                           : model::convert_sized_shape(c.shape, *size, complex_);
  }

  const std::array<float, 3>* size_of(std::uint64_t collider_index) const {
    if (collider_index >= collider_to_geom_.size() ||
        collider_to_geom_[collider_index] == tarvensim_core::model::kAbsentIndex) {
      return nullptr;
    }
    const std::uint64_t geom = collider_to_geom_[collider_index];
    if (geom >= geom_sizes_.size()) {
      tarven_utils::fault(fmt::format("invalid geometry index {} ({})", geom, geom_sizes_.size()));
    }
    return &geom_sizes_[geom];
  }

  /// The two colliders' poses (see `world_pose`); when neither is formed yet, both
  /// are formed here and their rotations normalised together (one packed square root).
  std::pair<const ColliderPose*, const ColliderPose*> world_poses(std::uint64_t low, std::uint64_t high) {
    std::optional<ColliderPose>& pose_a = detector_.poses[low];
    std::optional<ColliderPose>& pose_b = detector_.poses[high];
    if (pose_a || pose_b) {
      return {pose_a ? &*pose_a : &world_pose(low), pose_b ? &*pose_b : &world_pose(high)};
    }
    form_both(pose_a, low, pose_b, high);
    return {&*pose_a, &*pose_b};
  }

  /// Both poses of a pair neither of whose poses is formed yet. Out of line, like
  /// `world_pose`: a pair whose poses are formed pays only for the two tests.
  [[gnu::noinline]] void form_both(std::optional<ColliderPose>& pose_a, std::uint64_t low,
                                   std::optional<ColliderPose>& pose_b, std::uint64_t high) {
    ColliderPose formed_a = unnormalised_world_pose(low);
    ColliderPose formed_b = unnormalised_world_pose(high);
    normalize_both(formed_a.rotation, formed_b.rotation);
    pose_a.emplace(formed_a);
    pose_b.emplace(formed_b);
  }

  /// The link's (or mocap body's) transform composed with the collider's local
  /// pose, and the axis fix on the shape side for shapes along +Y; worked out once
  /// per collider and pass.
  const ColliderPose& world_pose(std::uint64_t collider_index) {
    std::optional<ColliderPose>& pose = detector_.poses[collider_index];
    if (!pose) {
      ColliderPose formed = unnormalised_world_pose(collider_index);
      formed.rotation.normalize();
      pose.emplace(formed);
    }
    return *pose;
  }

  /// `world_pose` before its rotation is normalised. Always inline: asked for both
  /// colliders of every pair, its pose is used where it is formed.
  [[gnu::always_inline]] ColliderPose unnormalised_world_pose(std::uint64_t collider_index) const {
    const Collider& c = collider(collider_index);
    const std::uint64_t index =
        c.parent.kind == BodyKind::Mocap ? scene_.links.size() + c.parent.index : c.parent.index;
    if (index >= owners_.size()) {
      tarven_utils::fault(fmt::format("invalid transform index {} ({})", index, owners_.size()));
    }
    const auto& owner = owners_[index];
    // The broad phase converted the owner's rotation this step (or an equal one
    // before): its quaternion saves a square root and three divisions.
    const Eigen::Quaternionf* formed =
        node_rotations_ != nullptr ? node_rotations_->node_rotation(index, owner.rotation) : nullptr;
    const Eigen::Quaternionf body_rotation = formed != nullptr
                                                 ? body_rotation_from_broad_phase(*formed, owner.rotation)
                                                 : tarvensim_hl::model::pose_from_transform(owner).rotation;
    return unnormalised_collider_world_pose(c, owner, body_rotation, fix_);
  }

  CollisionDetector& detector_;
  KeptHullAnswersList& hull_answers_;
  KeptHullAnswersList& new_hull_answers_;
  const tarvensim_core::model::scene::LowPhyScene& scene_;
  /// The scene's colliders, with their count kept: each lookup of a pair is checked
  /// against it, not against a count worked out from the vector's ends (a division
  /// by the record size).
  std::span<const Collider> colliders_;
  std::span<const std::optional<std::uint64_t>> inertial_parents_;
  const model::ComplexLowCollisionShapes* complex_;
  const model::CollisionOptions& options_;
  const tarvensim_core::data::kinematics::GlobalTransforms& transforms_;
  /// The links' and mocap bodies' world transforms, kept as a span like `colliders_`.
  std::span<const velkora_math::spatial::transform::PluckerTransform> owners_;
  /// The apparent model's geometry of each collider and the world's geometry sizes,
  /// both empty when the world has no sizes of its own; spans like `colliders_` (the
  /// count of 12-byte sizes was a division per lookup).
  std::span<const std::uint64_t> collider_to_geom_;
  std::span<const std::array<float, 3>> geom_sizes_;
  Eigen::Quaternionf fix_;
  /// The broad phase's node rotations of this thread, if it has run.
  const tarvensim_broadphase::interface::ColliderWorldBoundCache* node_rotations_ = nullptr;
  /// The pairs pushed so far, the next pair's id: counted, where the pair list's
  /// length is worked out from its ends (a division by the record size) per pair.
  std::uint64_t pushed_ = 0;
};

void clear_disabled(tarvensim_core::pipeline::StepContext ctx) {
  tarvensim_core::query::query<data::ContactData&>(ctx.world).clear_detection();
  if (auto* pipeline = ctx.pipeline_data.data.try_get_mut<data::ContactPipelineData>()) pipeline->clear();
}

/// The end state of a detection over no candidate pairs, without its passes: no
/// contacts, no touching pairs, no active contacts or contact lists. The profiler's
/// detector metric is still pushed while it is on.
void detect_nothing(data::ContactData& contact_data, data::ContactPipelineData& pipeline) {
  DetectorScope scope;
  contact_data.set.touching_pairs.clear();
  contact_data.set.hull_answers.clear();
  contact_data.clear_contacts();
  pipeline.constraints.clear();
  pipeline.contacting.clear();
  scope.close();
}

/// The kept answers of the pairs this detection pushed whose searches have climbed, in
/// the pairs' order: the kept list less the pairs not pushed, merged from its end with
/// the new pairs sorted. A pair whose search has never climbed (its depth bound parted
/// it at the first query, as most candidate pairs' does) keeps nothing worth its entry.
void merge_hull_answers(KeptHullAnswersList& kept, KeptHullAnswersList& added) {
  if (kept.empty() && added.empty()) return;  // a world without hull pairs: nothing to merge
  const auto dropped = [](const auto& entry) {
    return !entry.second.pushed || entry.second.answers.a[0] == phys_collision::shapes::NO_CLIMB_START;
  };
  std::erase_if(kept, dropped);
  std::erase_if(added, dropped);
  std::sort(added.begin(), added.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::size_t from_kept = kept.size();
  std::size_t from_added = added.size();
  kept.resize(from_kept + from_added);
  for (std::size_t to = kept.size(); from_added > 0;) {
    --to;
    if (from_kept > 0 && added[from_added - 1].first < kept[from_kept - 1].first) {
      kept[to] = kept[--from_kept];
    } else {
      kept[to] = added[--from_added];
    }
  }
  added.clear();
}

/// Candidate pairs go through the narrow phase this many at a time. The batches hold
/// a pass's shapes, pair slots and manifolds (hundreds of bytes a pair), so a scene of
/// overlapping geoms (n² pairs) needs no more scratch than one pass, and the contact
/// cap is checked after each. A model with fewer candidates (all but crowded scenes)
/// takes one pass, its contacts in the order a single pass gives.
constexpr std::size_t kPairsPerPass = 16384;

}  // namespace

void CollisionStage::run_with_mems(const tarvensim_core::pipeline::StepContext& ctx,
                                   tarven_utils::mem::object::ObjectPoolsCell& pools) const {
  using tarvensim_core::query::query;
  const auto& options = query<const tarvensim_core::model::options::Options&>(ctx.model.store());
  if (options.disable_constraints || options.disable_contacts) {
    clear_disabled(ctx);
    return;
  }
  const auto& contact_model = query<const model::ContactModel&>(ctx.model.store());
  const auto& materials = query<const tarvensim_core::model::collider::PhysMaterials&>(ctx.model.store(), ctx.world);
  auto& pipeline = ctx.pipeline_data.ensure<data::ContactPipelineData>();
  const auto* candidates = ctx.pipeline_data.data.try_get<tarvensim_broadphase::impls::stage::BroadPhasePairs>();
  const std::span<const tarvensim_core::utils::OrderedPair> pairs =
      candidates != nullptr ? std::span(candidates->pairs) : std::span<const tarvensim_core::utils::OrderedPair>();
  // No candidate: the narrow phase, the contact reduction and the active contacts
  // would run over nothing.
  if (pairs.empty()) {
    detect_nothing(query<data::ContactData&>(ctx.world), pipeline);
    return;
  }

  auto detector = tarven_utils::mem::object::ObjectPools::take<CollisionDetector>(pools);
  const auto& [scene, collision_options, inertial_parents] =
      query<const tarvensim_core::model::scene::LowPhyScene&, const model::CollisionOptions&,
            const model::InertialParents&>(ctx.model.store());
  detector->batches.sdf_settings = phys_collision::collision_tasks::sdf_pair_tester::sdf_pair_options(
      collision_options.sdf_initpoints, collision_options.sdf_iterations);

  DetectorScope scope;
  auto& contact_data = query<data::ContactData&>(ctx.world);
  // The hull pairs' answers are kept for the pairs pushed again; the others leave below.
  auto& hull_answers = contact_data.set.hull_answers;
  for (auto& entry : hull_answers) entry.second.pushed = false;
  pipeline.new_hull_answers.clear();
  PairPusher pusher(ctx, *detector, scene, collision_options, inertial_parents, hull_answers,
                    pipeline.new_hull_answers);
  // The touching pairs are refilled in place: most pairs touch again on the next
  // step, and a key that comes back keeps its place; only new and vanished pairs move
  // the others.
  auto& touching = contact_data.set.touching_pairs;
  touching.begin_refill();
  contact_data.clear_contacts();
  std::size_t tested = 0;
  do {
    const std::size_t end = tested + std::min(kPairsPerPass, pairs.size() - tested);
    pusher.reserve_new_hull_answers(end - tested);
    for (; tested < end; ++tested) pusher.push(pairs[tested]);
    ContactCallback callback(contact_data.set, detector->pairs);
    detector->batches.execute(pusher.shape_sets(), callback);
    if (contact_data.set.contacts.size() > options.max_contacts) {
      // No partial detection is left behind: the world keeps no contacts.
      clear_disabled(ctx);
      throw ContactCapReached(options.max_contacts, tested, pairs.size());
    }
    if (tested < pairs.size()) pusher.next_pass();
  } while (tested < pairs.size());
  touching.end_refill();
  merge_hull_answers(hull_answers, pipeline.new_hull_answers);
  scope.close();

  const auto& kinematics = query<const tarvensim_core::data::kinematics::LinkKinematics&>(std::as_const(ctx.world));
  data::compute_active_contacts(contact_data, pipeline,
                                {scene.colliders, kinematics, pusher.transforms(), contact_model, options, materials});

  pipeline.contacting.clear();
  if (contact_model.report_flags.need_contacting_pairs) {
    const auto& contacts = contact_data.set.contacts;
    for (std::uint64_t i = 0; i < contacts.size(); ++i) {
      pipeline.contacting.add(contacts[i].collider_a, i);
      pipeline.contacting.add(contacts[i].collider_b, i);
    }
  }
}

}  // namespace tarvensim_collision::low::detect
