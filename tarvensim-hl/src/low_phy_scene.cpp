/*
 * Builds the engine's low-level scene from the user-level model. Links without joints are first
 * merged into their ancestors; the remaining links are added depth first, one low-level link per
 * joint, and each geometry is attached to the link that carries it. Low-level link 0 is the world
 * and has no joint, so the joint of link n has index n - 1. A low-level link's frame sits at its
 * joint's anchor, not at the user link's origin, and the offsets between the two are carried
 * through the build and into the final link maps. The user model is updated in place, even when a
 * later step fails.
 */
#include "tarvensim_hl/compile/linktree/low_phy_scene.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include <fmt/core.h>

#include "force_model.hpp"
#include "low_geom_builder.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_hl/compile/force_model_check.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/compile/linktree/merge_kinematic_tree.hpp"

namespace tarvensim_hl::compile::linktree {

namespace apparent = model::apparent;
namespace joint_ns = velkora_scene_descriptor::multibody::joint;
namespace force = velkora_scene_descriptor::force;
using tarvensim_core::model::collider::BodyRef;
using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::scene_builder::LinkDesc;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using tarvensim_core::model::scene_builder::SpringMode;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using velkora_math::spatial::transform::PluckerTransform;
using vsd2model::CompileError;
using vsd2model::InvalidScene;

// Translates the joint's own properties only; parent, joint frame and inertia depend on its place
// in the tree and are set by build_staying_link.
LinkDesc compile_to_low_joint(const joint_ns::Joint& joint) {
  LinkDesc desc;
  const bool ball = joint.type_ == joint_ns::JointType::Ball;
  switch (joint.type_) {
    case joint_ns::JointType::Revolute:
      desc.kind = LowJointKind::Hinge;
      break;
    case joint_ns::JointType::Slide:
      desc.kind = LowJointKind::Slide;
      break;
    case joint_ns::JointType::Ball:
      desc.kind = LowJointKind::Spherical;
      break;
  }
  // The axis must be non-zero, since it is divided by its norm. A ball joint has no meaningful
  // axis and gets a fixed one.
  desc.axis = ball ? Eigen::Vector3f::UnitZ() : Eigen::Vector3f(joint.axis / joint.axis.norm());
  desc.limit_force = tarvensim_hl::detail::to_engine_force_model(joint.limit_force);
  // The margin narrows the range at both ends: [-1, 1] with margin 0.1 becomes [-0.9, 0.9]. A ball
  // joint is limited by its upper bound alone, so its lower bound is 0.
  desc.lower = ball ? 0.0f : joint.pos_limit.lower + joint.margin;
  desc.upper = joint.pos_limit.upper - joint.margin;
  if (joint.spring_damper) {
    const auto& coeff = joint.spring_damper->coeff;
    if (const auto* sd = std::get_if<force::CoeffStiffnessDamping>(&coeff)) {
      desc.spring_mode = SpringMode::Absolute;
      desc.spring_a = sd->value.k;
      desc.spring_b = sd->value.d;
    } else {
      const auto& fd = std::get<force::CoeffFrequencyDampingRatio>(coeff).value;
      desc.spring_mode = SpringMode::MassRelative;
      // Frequency w and damping ratio z become coefficients per unit of effective mass: w = 10 and
      // z = 0.5 give 100 and 10. The mode must stay MassRelative, or they would be read as
      // absolute values.
      desc.spring_a = fd.w * fd.w;
      desc.spring_b = 2.0f * fd.w * fd.z;
    }
    desc.spring_target = joint.spring_damper->target_pos;
  }
  desc.armature = joint.armature;
  desc.friction_loss = joint.friction_loss;
  desc.friction_damping = joint.friction_damping.damping;
  desc.friction_impedance = joint.friction_damping.impedance;
  // The reference matches the correction in compute_low_link_transform and the starting position
  // in compute_init_dof_pos; changing one alone would shift the rest pose.
  desc.joint_param = ball ? 0.0f : joint.ref_;
  return desc;
}

// Gives the joint's frame in the frame of the preceding low-level link. anchor is that link's
// joint position in its user frame, and pose leads from that user frame to this link's.
PluckerTransform compute_low_link_transform(const joint_ns::Joint& joint, const model::Pose& pose,
                                            const Eigen::Vector3f& anchor) {
  model::Pose correction;
  // The reference is taken out of the frame, so the link is at its authored pose when the joint
  // stands at ref_. A slide along x with ref_ 0.2 has its frame 0.2 further back. Ball joints have
  // no scalar reference.
  if (joint.type_ != joint_ns::JointType::Ball && joint.ref_ != 0.0f) {
    const Eigen::Vector3f axis = joint.axis / joint.axis.norm();
    if (joint.type_ == joint_ns::JointType::Revolute) {
      correction.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(-joint.ref_, axis));
    } else {
      correction.position = -joint.ref_ * axis;
    }
  }
  // Without rotations or reference the offsets just add up: anchor z = 1, pose z = 3 and joint z =
  // 0.5 give -1 + 3 + 0.5 = 2.5.
  const model::Pose rest = model::Pose{Eigen::Quaternionf::Identity(), -anchor} * pose *
                           model::Pose{Eigen::Quaternionf::Identity(), joint.pos} * correction;
  return rest.to_plucker();
}

namespace {

// First alternative of LinkBuildResult, hence the initial state of every entry in results_;
// meeting it in an ancestor means the build order was broken.
struct NotBuilt {};
// A consecutive run of low-level links made for one user link. The last one, first + count - 1,
// carries its inertia, geometries and children.
struct BuiltAsLowLevel {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};
struct BuiltAsMocap {
  std::uint64_t index = 0;
};
using LinkBuildResult = std::variant<NotBuilt, MergedLink, BuiltAsLowLevel, BuiltAsMocap>;

CompileError scene_error(std::string text) { return CompileError(InvalidScene{std::move(text)}); }

/// The two links of a floating base: a three-DOF translation, then a ball.
LinkDesc floating_base_link(LowJointKind kind, std::uint64_t parent, const apparent::FloatingBase& base) {
  LinkDesc desc;
  desc.parent = parent;
  desc.kind = kind;
  desc.axis = Eigen::Vector3f::UnitZ();
  desc.limit_force = ConstraintForceModel::acceleration_spring(2500.0f, 100.0f);
  desc.spring_mode = SpringMode::None;
  // Infinite bounds leave the base free to move in all directions.
  desc.lower = -std::numeric_limits<float>::infinity();
  desc.upper = std::numeric_limits<float>::infinity();
  desc.armature = base.armature;
  desc.friction_loss = base.friction_loss;
  desc.friction_damping = 100.0f;
  desc.friction_impedance = 0.0f;
  return desc;
}

// Walks the bodies and fills the scene builder. results_ records how each user link was realized,
// and descendants read it to find their parent frame, so a link must be recorded before its
// children are visited. stack_ is empty between bodies.
class LowTreeBuilder {
public:
  // The merge result is taken by value because the build moves geometry positions inside it;
  // apparent and builder are references and must outlive this object.
  LowTreeBuilder(apparent::ApparentModel& apparent, KinematicTreeMergeResult merge, LowPhySceneBuilder& builder,
                 const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields,
                 const asset::MeshModelSet* meshes,
                 const tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts& artifacts)
      : apparent_(apparent),
        merge_(std::move(merge)),
        builder_(builder),
        geoms_(builder, hfields, meshes, artifacts, apparent.geoms.size()),
        results_(apparent.links.size()) {}

  // Meant to run once: it consumes the low maps collected in geoms_ and alters the merged
  // geometries. The link maps come after the bodies because they need every entry of results_.
  std::expected<void, CompileError> build() {
    // Geometries fixed to the world hang from low-level link 0.
    for (const GeomMergeResult& g : merge_.static_geoms) {
      if (auto added = add_geom(g, BodyRef::link(0)); !added) return added;
    }
    for (std::uint64_t b = 0; b < apparent_.bodies.size(); ++b) {
      if (auto built = build_body(b); !built) return built;
    }
    warn_ignored_ball_springs();
    apparent_.low_link_maps = low_link_maps();
    // The total collider count is final only now, after all geometries have been added.
    apparent_.set_geom_low_maps(std::move(geoms_).take_low_maps(), builder_.scene.colliders.size());
    return {};
  }

private:
  /// A ball joint takes no spring and no damping: those written on one are dropped,
  /// said once per model with the joints named.
  void warn_ignored_ball_springs() const {
    std::string names;
    for (std::uint64_t j = 0; j < apparent_.joints.size(); ++j) {
      const joint_ns::Joint& joint = apparent_.joints[j].joint;
      // joint.type_ decides alone; compile_to_low_joint still copies the spring values into the
      // link description.
      if (joint.type_ != joint_ns::JointType::Ball || !joint.spring_damper) continue;
      if (!names.empty()) names += ", ";
      names += joint.name ? tarven_utils::text::debug(*joint.name) : fmt::format("#{}", j);
    }
    if (names.empty()) return;
    TARVEN_LOG_WARN("tarvensim_hl::compile::linktree",
                    "Ball joints have no stiffness or damping; the values written on {} are ignored", names);
  }

  // A user link waiting to be built, its user parent if it has one, and the low-level link it will
  // hang from.
  struct Pending {
    std::uint64_t link;
    std::optional<std::uint64_t> parent;
    std::uint64_t parent_low;
  };

  std::expected<void, CompileError> add_geom(const GeomMergeResult& g, BodyRef owner) {
    auto added = geoms_.add_geom(g.geometry, g.geom_index, owner);
    if (!added) return std::unexpected(scene_error(std::move(added.error())));
    return {};
  }

  std::expected<void, CompileError> add_geoms(const std::vector<GeomMergeResult>& geoms, BodyRef owner) {
    for (const GeomMergeResult& g : geoms) {
      if (auto added = add_geom(g, owner); !added) return added;
    }
    return {};
  }

  // Access to a link that kept its own low-level links. Asking for a merged link is a fault in the
  // caller, not an error of the scene.
  MergableLinkAttrs& stay(std::uint64_t link) {
    auto* attrs = std::get_if<MergableLinkAttrs>(&merge_.links.at(link));
    if (attrs == nullptr) tarven_utils::fault("failed to convert to stay variant");
    return *attrs;
  }

  std::expected<void, CompileError> build_body(std::uint64_t b) {
    const apparent::ApparentBody& body = apparent_.bodies[b];
    const std::uint64_t root = body.links.first;
    switch (body.kind) {
      case apparent::BodyKind::Fixed:
        if (body.mocap) {
          // Children would have no low-level link to hang from, since a mocap body is not part of
          // the link tree.
          if (!apparent_.links[root].children.empty()) return std::unexpected(scene_error("Mocap link should not have children"));
          const apparent::ApparentLink& link = apparent_.links[root];
          const std::uint64_t mocap =
              builder_.add_mocap(model::Pose{link.local_rotation, link.local_translation}.to_plucker());
          results_[root] = BuiltAsMocap{mocap};
          return add_geoms(stay(root).geoms, BodyRef::mocap(mocap));
        }
        {
          // A fixed root that is not mocap has no degrees of freedom, so the merge must already
          // have folded it into the world.
          const auto* merged = std::get_if<MergedLink>(&merge_.links.at(root));
          if (merged == nullptr) tarven_utils::fault("failed to convert to merged variant");
          results_[root] = *merged;
        }
        // The root itself adds no low-level link; its children start from the world.
        return build_children(root, 0);
      case apparent::BodyKind::FloatingBase: {
        apparent::FloatingBase& base = apparent_.floating_bases.at(body.floating_base);
        const std::uint64_t translation = builder_.add_link(floating_base_link(LowJointKind::Translation, 0, base));
        LinkDesc rotation_desc = floating_base_link(LowJointKind::Spherical, translation, base);
        MergableLinkAttrs& attrs = stay(root);
        // Only the ball link receives the root's inertia; the translation link before it is an
        // intermediate step.
        rotation_desc.inertia = attrs.inertia;
        const std::uint64_t rotation = builder_.add_link(rotation_desc);
        // Nothing may be added between the two links: the count of 2 and the seven consecutive
        // positions written by compute_init_dof_pos rely on it.
        results_[root] = BuiltAsLowLevel{translation, 2};
        // Link numbers count the world and joint numbers do not, so translation link 5 has joint
        // 4.
        base.low_joint = translation - 1;
        if (auto added = add_geoms(attrs.geoms, BodyRef::link(rotation)); !added) return added;
        return build_children(root, rotation);
      }
      case apparent::BodyKind::JointType:
        return build_subtree({root, std::nullopt, 0});
    }
    return {};
  }

  std::expected<void, CompileError> build_children(std::uint64_t link, std::uint64_t parent_low) {
    const auto& children = apparent_.links[link].children;
    // Pushed in reverse so that the first child is popped first.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack_.push_back({*child, link, parent_low});
    return drain();
  }

  std::expected<void, CompileError> build_subtree(Pending start) {
    stack_.push_back(start);
    return drain();
  }

  /// Builds the pending links in depth-first pre-order without recursion.
  std::expected<void, CompileError> drain() {
    // Each link's children go on top of the stack, so a whole subtree is finished before the next
    // sibling. With children 1 and 2, link 1 and all its descendants come before 2, and parents
    // always precede their children.
    while (!stack_.empty()) {
      const Pending pending = stack_.back();
      stack_.pop_back();
      auto children_low = build_link(pending);
      if (!children_low) return std::unexpected(children_low.error());
      const auto& children = apparent_.links[pending.link].children;
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        stack_.push_back({*child, pending.link, *children_low});
      }
    }
    return {};
  }

  /// Joint position of a link's last joint (zero without joints).
  Eigen::Vector3f last_joint_pos(std::uint64_t link) const {
    // A present joint range must hold at least one joint, as the last one is indexed directly.
    const auto& joints = apparent_.links[link].joints;
    if (!joints) return Eigen::Vector3f::Zero();
    return apparent_.joints[joints->first + joints->count - 1].joint.pos;
  }

  /// Builds one user link; returns the low-level link its children hang from.
  std::expected<std::uint64_t, CompileError> build_link(const Pending& p) {
    // A merged link adds nothing to the scene. Its children hang from the last low-level link of
    // the merge target, or from the world.
    if (const auto* merged = std::get_if<MergedLink>(&merge_.links.at(p.link))) {
      results_[p.link] = *merged;
      if (!merged->into_link) return std::uint64_t{0};
      const LinkBuildResult& target = results_.at(merged->target);
      if (std::holds_alternative<NotBuilt>(target)) tarven_utils::fault("ancestor link is not built");
      const auto* built = std::get_if<BuiltAsLowLevel>(&target);
      if (built == nullptr) tarven_utils::fault("ancestor link should be BuiltAsLowLevel");
      // With first = 4 and count = 2 the children hang from link 5.
      return built->first + built->count - 1;
    }
    return build_staying_link(p);
  }

  // Adds one low-level link per joint as a chain. The first is placed from the parent's frame,
  // later ones from the joint before them, and the last one stands for the user link itself.
  std::expected<std::uint64_t, CompileError> build_staying_link(const Pending& p) {
    const apparent::ApparentLink& link = apparent_.links[p.link];
    Eigen::Vector3f anchor = Eigen::Vector3f::Zero();
    model::Pose pose{link.local_rotation, link.local_translation};
    if (p.parent) {
      const LinkBuildResult& parent = results_.at(*p.parent);
      if (const auto* built = std::get_if<BuiltAsLowLevel>(&parent)) {
        // The parent's low-level link is known from results_ and from the pending entry; a
        // mismatch means the traversal and the records have drifted apart.
        if (built->first + built->count - 1 != p.parent_low) {
          tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}",
                                          built->first + built->count - 1, p.parent_low));
        }
        // The parent's low-level frame is at its last joint, so that joint's position has to be
        // subtracted from the offset.
        anchor = last_joint_pos(*p.parent);
      } else if (const auto* merged = std::get_if<MergedLink>(&parent)) {
        // Below a merged parent the frame in use is the target's, so the target's joint gives the
        // anchor; the world has none and the anchor stays zero.
        if (merged->into_link) anchor = last_joint_pos(merged->target);
        // The link's pose is relative to the merged parent and has to be expressed in the frame
        // the parent was merged into.
        pose = merged->relative * pose;
      } else if (std::holds_alternative<BuiltAsMocap>(parent)) {
        tarven_utils::fault("Mocap link should not have children links");
      } else {
        tarven_utils::fault("parent link is not built");
      }
    }
    if (!link.joints) tarven_utils::fault("a link without joints cannot stay");
    // Checked before the loop, so a refused link adds no joints to the builder.
    if (auto checked = check_rotational_dofs(*link.joints); !checked) return std::unexpected(checked.error());

    MergableLinkAttrs& attrs = stay(p.link);
    std::uint64_t parent_low = p.parent_low;
    std::uint64_t first = 0;
    for (std::uint64_t k = 0; k < link.joints->count; ++k) {
      const std::uint64_t joint_index = link.joints->first + k;
      apparent::ApparentJoint& joint = apparent_.joints[joint_index];
      LinkDesc desc = compile_to_low_joint(joint.joint);
      if (auto checked = check_limit_force(desc, joint.joint, joint_index); !checked) {
        return std::unexpected(checked.error());
      }
      desc.parent = parent_low;
      desc.joint_frame = compute_low_link_transform(joint.joint, pose, anchor);
      // Mass and geometries belong to the end of the chain, where all the link's joints have
      // acted.
      const bool last = k + 1 == link.joints->count;
      if (last) {
        // The link's frame moves to the joint anchor: inertia and geometries follow.
        desc.inertia = PluckerTransform{Eigen::Matrix3f::Identity(), joint.joint.pos}.transform_inertia(attrs.inertia);
        // The positions are changed in place and exactly once, just before add_geoms reads them: a
        // joint at z = 0.1 moves a geometry from z = 0.3 to 0.2.
        for (GeomMergeResult& g : attrs.geoms) g.geometry.position -= joint.joint.pos;
      }
      const std::uint64_t added = builder_.add_link(desc);
      if (k == 0) first = added;
      // Lets the initial state and the range check find this joint in the scene.
      joint.low_joint = added - 1;
      parent_low = added;
      // The next joint belongs to the same user link, so only the distance between the anchors
      // remains: joints at z = 0.1 and then 0.3 give an offset of 0.2.
      pose = model::Pose{};
      anchor = joint.joint.pos;
    }
    // Recorded after the whole chain is built and before any child is popped, as children look it
    // up.
    results_[p.link] = BuiltAsLowLevel{first, link.joints->count};
    if (auto added = add_geoms(attrs.geoms, BodyRef::link(parent_low)); !added) return std::unexpected(added.error());
    return parent_low;
  }

  /// A joint with a finite bound gets a limit row, which evaluates its force model
  /// mid-step: a curve the row cannot evaluate is refused here.
  static std::expected<void, CompileError> check_limit_force(const LinkDesc& desc, const joint_ns::Joint& joint,
                                                             std::uint64_t joint_index) {
    // One finite bound is enough to require the check. A ball joint's lower bound is 0, so it is
    // always checked.
    if (!std::isfinite(desc.lower) && !std::isfinite(desc.upper)) return {};
    return check_force_model(desc.limit_force, record_owner("joint", joint.name, joint_index));
  }

  // Slides are free, and up to three hinges or a single ball pass. A ball with one hinge counts 3
  // + 1 = 4 and is refused with the message about combining.
  std::expected<void, CompileError> check_rotational_dofs(const apparent::IndexRange& joints) const {
    std::uint64_t angular = 0;
    bool has_ball = false;
    for (std::uint64_t k = 0; k < joints.count; ++k) {
      switch (apparent_.joints[joints.first + k].joint.type_) {
        case joint_ns::JointType::Revolute:
          angular += 1;
          break;
        case joint_ns::JointType::Slide:
          break;
        case joint_ns::JointType::Ball:
          angular += 3;
          has_ball = true;
          break;
      }
    }
    if (angular <= 3) return {};
    return std::unexpected(scene_error(has_ball ? "Spherical joint can not be combined with other rotational joints"
                                                : "The number of angular dof is greater than 3"));
  }

  /// Offsets are kept as poses of the user frame in the carrying frame.
  std::vector<model::link::LowLinkMap> low_link_maps() const {
    // The offset stays a pose while entries build on each other and is converted once at the end.
    struct Entry {
      model::link::LowLinkMap map;
      std::optional<model::Pose> offset;
    };
    std::vector<Entry> entries;
    entries.reserve(results_.size());
    for (std::uint64_t i = 0; i < results_.size(); ++i) {
      Entry e;
      const LinkBuildResult& r = results_[i];
      if (const auto* built = std::get_if<BuiltAsLowLevel>(&r)) {
        e.map = {model::link::LowLinkKind::Articulated, built->first, built->count, std::nullopt};
        const Eigen::Vector3f pos = last_joint_pos(i);
        // The low-level frame sits at the last joint, so the user frame lies at minus its
        // position. Offsets shorter than 1e-6 are left out and the map then has none.
        if (apparent_.links[i].joints && pos.norm() >= 1e-6f) e.offset = model::Pose{Eigen::Quaternionf::Identity(), -pos};
      } else if (const auto* mocap = std::get_if<BuiltAsMocap>(&r)) {
        e.map = {model::link::LowLinkKind::Mocap, mocap->index, 1, std::nullopt};
      } else if (const auto* merged = std::get_if<MergedLink>(&r)) {
        if (merged->into_link) {
          // The target's entry must already exist, so a link can only be merged into one with a
          // lower index; otherwise the checked access throws.
          const Entry& target = entries.at(merged->target);
          e.map = target.map;
          // The target's own offset comes first: -0.1 and a relative pose of 0.5 along the same
          // axis give 0.4.
          e.offset = target.offset ? *target.offset * merged->relative : merged->relative;
        } else {
          // Merged into the world: carried by link 0, with its relative pose as the offset.
          e.map = {model::link::LowLinkKind::Articulated, 0, 1, std::nullopt};
          e.offset = merged->relative;
        }
      } else {
        tarven_utils::fault("LinkBuildResult is not set");
      }
      entries.push_back(e);
    }
    std::vector<model::link::LowLinkMap> maps;
    maps.reserve(entries.size());
    for (Entry& e : entries) {
      if (e.offset) e.map.offset = e.offset->to_plucker();
      maps.push_back(e.map);
    }
    return maps;
  }

  apparent::ApparentModel& apparent_;
  KinematicTreeMergeResult merge_;
  LowPhySceneBuilder& builder_;
  detail::LowGeomBuilder geoms_;
  std::vector<LinkBuildResult> results_;
  std::vector<Pending> stack_;
};

/// Moving links (with joints, or a floating-base root) need positive merged mass; NaN passes.
std::expected<void, CompileError> check_masses(const apparent::ApparentModel& apparent,
                                               const KinematicTreeMergeResult& merge) {
  for (std::uint64_t i = 0; i < apparent.links.size(); ++i) {
    const auto* attrs = std::get_if<MergableLinkAttrs>(&merge.links[i]);
    // Merged links are skipped, since their mass is already counted in the link that took them in.
    if (attrs == nullptr) continue;
    const apparent::ApparentLink& link = apparent.links[i];
    // A floating root moves even without joints of its own, so it is tested as well.
    const bool floating = apparent.bodies.at(link.body).kind == apparent::BodyKind::FloatingBase;
    if ((link.joints || floating) && attrs->inertia.mass <= 0.0f) {
      return std::unexpected(CompileError(vsd2model::NonPositiveMass{link.name, attrs->inertia.mass}));
    }
  }
  return {};
}

}  // namespace

// Merges, checks masses, builds the tree, and then derives the data that needs the finished tree.
// Besides the returned scene, apparent receives the joint indices, link maps and geometry maps.
std::expected<LowSceneBuild, CompileError> build_low_phy_scene(apparent::ApparentModel& apparent,
                                                               std::span<const model::Pose> link_world_poses,
                                                               const model::link::ApparentLinkInertias& link_inertias,
                                                               vsd2model::BuildContext& context) {
  const auto& options = context.model.store().get<tarvensim_core::model::options::Options>();
  KinematicTreeMergeResult merge = merge_kinematic_tree(apparent, link_world_poses, link_inertias.inertias);
  // Has to come before merge is moved into the tree builder below.
  if (auto checked = check_masses(apparent, merge); !checked) return std::unexpected(checked.error());
  const auto& hfields =
      context.model.store().get<tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>>();

  LowPhySceneBuilder builder(options);
  LowTreeBuilder tree(apparent, std::move(merge), builder, hfields,
                      context.model.store().try_get<asset::MeshModelSet>(), context.artifacts);
  if (auto built = tree.build(); !built) return std::unexpected(built.error());
  // Both derived tables describe the complete set of links, so they are computed only after the
  // last link has been added.
  builder.compute_articulations();
  builder.compute_dof_to_link();
  // The builder is local, so its arrays are moved out instead of copied; it must not be used
  // afterwards.
  return LowSceneBuild{std::move(builder.scene), std::move(builder.link_inertias), std::move(builder.joint_armatures),
                       std::move(builder.joint_friction_losses), std::move(builder.phys_materials)};
}

}  // namespace tarvensim_hl::compile::linktree
