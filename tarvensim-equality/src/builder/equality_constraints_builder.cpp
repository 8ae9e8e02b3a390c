/*
 * Compiles the scene's connect, weld and joint equality records into an EqualityModel whose ends,
 * anchors and rotations refer to low-level links and frames. build queries the compiled sites,
 * link tree and initial poses, wraps them in a Resolver and passes each record through connect,
 * weld or joint. These resolve names, move anchors into the carrying frames and validate numbers;
 * the first failure ends the build with a scene error. The model and then the constraint plugin
 * are added only behind the loops, and that order must stay.
 */
#include "tarvensim_equality/builder/equality_constraints_builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_equality/low/constraint/build_equality_constraints.hpp"
#include "tarvensim_equality/low/model/equality_model.hpp"
#include "tarvensim_hl/compile/force_model_check.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"
#include "tarvensim_hl/sites/compile_sites.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_equality::builder {

namespace {

namespace vsd = velkora_scene_descriptor;
namespace hl_model = tarvensim_hl::model;
using low::model::Entity;
using low::model::ForceModel;
using tarvensim_hl::vsd2model::BuildResult;
using tarvensim_hl::vsd2model::CompileError;
using tarvensim_hl::vsd2model::InvalidScene;

template <class T>
using Result = std::expected<T, CompileError>;

std::unexpected<CompileError> scene_error(std::string text) {
  return std::unexpected(CompileError(InvalidScene{std::move(text)}));
}

/// The rows divide by the impedance and by dmax, and the impedance sets the row's
/// softness: every impedance a row can see must lie in (0, 1], dmax must be
/// positive and the damping must not be negative.
std::optional<std::string> equality_force_problem(const ForceModel& model) {
  if (auto problem = tarvensim_hl::compile::force_model_problem(model)) return problem;
  const auto& p = model.params;
  const float damping = p[1], d0 = p[2], dmax = p[3];
  if (damping < 0.0f) return fmt::format("damping must not be negative, got {}", tarven_utils::text::debug(damping));
  // Written as a negated comparison so that NaN, for which the comparison is false, is refused as
  // well.
  if (!(dmax > 0.0f)) return fmt::format("impedance dmax must be above 0, got {}", tarven_utils::text::debug(dmax));
  const bool curve = tarvensim_hl::compile::evaluates_impedance_curve(model);
  // A model that evaluates the curve is bounded at both ends, d0 and dmax; otherwise their
  // midpoint is the single value tested. With d0 0.5 and dmax 1.2 a curve model is refused because
  // high is 1.2, while a model without the curve passes with 0.85.
  const float low = curve ? std::min(d0, dmax) : (d0 + dmax) * 0.5f;
  const float high = curve ? std::max(d0, dmax) : low;
  if (!(low > 0.0f && high <= 1.0f)) {
    return fmt::format("impedance must lie in (0, 1], got d0 {} and dmax {}", tarven_utils::text::debug(d0),
                       tarven_utils::text::debug(dmax));
  }
  return std::nullopt;
}

Result<ForceModel> force_model(const vsd::force::ImpedanceSpring& spring, const std::string& owner) {
  const ForceModel model =
      ForceModel::impedance(spring.spring.k, spring.spring.d, spring.impedance.d0, spring.impedance.dmax,
                            spring.impedance.width, spring.impedance.middle, spring.impedance.power);
  if (auto problem = equality_force_problem(model)) {
    return scene_error(fmt::format("Invalid force model of {}: {}", owner, *problem));
  }
  return model;
}

// An empty span passes, since all_of holds for no elements. The message prints the whole span, not
// just the offending value.
BuildResult check_finite(std::span<const float> values, std::string_view field, const std::string& owner) {
  if (std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); })) return {};
  return scene_error(
      fmt::format("Invalid {} of {}: {} is not finite", field, owner, tarven_utils::text::debug(values)));
}

BuildResult check_finite(const Eigen::Vector3f& v, std::string_view field, const std::string& owner) {
  return check_finite(std::span<const float>(v.data(), 3), field, owner);
}

/// A body end: the entity and the anchor in its low-level frame.
struct Anchored {
  Entity entity;
  Eigen::Vector3f anchor;
};

/// Name lookups and frame changes against the compiled link tree and sites.
class Resolver {
public:
  // Only references are kept, so the three queried objects must outlive the resolver and stay in
  // place while records are resolved.
  Resolver(const tarvensim_sites::model::SiteModel& sites, const hl_model::apparent::ApparentModel& apparent,
           const hl_model::link::InitialLinkWorldPoses& poses)
      : sites_(sites), apparent_(apparent), poses_(poses) {}

  Result<std::uint64_t> link(const std::string& name) const {
    const auto found = apparent_.link_names.find(name);
    if (found == apparent_.link_names.end()) return scene_error(fmt::format("invalid link name: {}", name));
    return found->second;
  }

  // A mocap body is addressed by its map's first index, any other link by the low-level link that
  // carries it. An anchor for this entity must therefore go through to_low, or it would be read in
  // the wrong frame.
  Entity entity(std::uint64_t user_link) const {
    const auto& map = low_map(user_link);
    return map.kind == hl_model::link::LowLinkKind::Mocap ? Entity::mocap(map.first) : Entity::link(map.carrying());
  }

  /// A point of the user link's frame in its carrying low-level frame.
  Eigen::Vector3f to_low(std::uint64_t user_link, const Eigen::Vector3f& p) const {
    return hl_model::link::transform_point_to_low(low_map(user_link), p);
  }

  /// The rotation of the user link's frame inside its carrying low-level frame.
  Eigen::Quaternionf offset_rotation(std::uint64_t user_link) const {
    // The stored offset rotation maps from the carrying frame to the user frame, so its transpose
    // is taken. Without an offset the two frames have the same orientation. Normalizing removes
    // rounding left by the matrix conversion.
    const auto& offset = low_map(user_link).offset;
    if (!offset) return Eigen::Quaternionf::Identity();
    return Eigen::Quaternionf(Eigen::Matrix3f(offset->rotation.transpose())).normalized();
  }

  /// The compile-time world pose of the user link.
  const hl_model::Pose& pose(std::uint64_t user_link) const {
    // An index without a pose means the compiled stages disagree, which is not a mistake in the
    // scene, hence a fault and not a scene error.
    if (user_link >= poses_.poses.size()) tarven_utils::fault(fmt::format("no initial pose of link {}", user_link));
    return poses_.poses[user_link];
  }

  /// The site's body and its position in that body's low-level frame.
  Result<Anchored> site(const std::string& name) const {
    const auto found = sites_.name_to_index.find(name);
    if (found == sites_.name_to_index.end()) return scene_error(fmt::format("Site {} not found", name));
    const auto& site = sites_.sites.at(found->second);
    // A site without a link belongs to the world, so its position is already in the right frame.
    if (!site.link) return Anchored{Entity::world(), site.descriptor.position};
    return Anchored{entity(*site.link), to_low(*site.link, site.descriptor.position)};
  }

  /// The user link carrying the site (none: the world).
  std::optional<std::uint64_t> site_link(const std::string& name) const {
    // Both lookups use at, which throws on an unknown name, so call this only after site has
    // accepted the same name, as weld does.
    return sites_.sites.at(sites_.name_to_index.at(name)).link;
  }

  /// The named one-degree-of-freedom joint's low-level index.
  Result<std::uint64_t> joint(const std::string& name) const {
    const auto found = apparent_.joint_names.find(name);
    if (found == apparent_.joint_names.end()) {
      return scene_error(fmt::format("Joint name: '{}' not found in the model", name));
    }
    const auto& joint = apparent_.joints.at(found->second);
    // A ball joint has three degrees of freedom, while a coupling row reads a single position and
    // velocity per joint.
    if (joint.joint.type_ == vsd::multibody::joint::JointType::Ball) {
      return scene_error("only 1-dof joint is supported in joint equality");
    }
    if (!joint.low_joint) return scene_error(fmt::format("Joint '{}' has no degree of freedom in the model", name));
    return *joint.low_joint;
  }

private:
  const hl_model::link::LowLinkMap& low_map(std::uint64_t user_link) const {
    if (user_link >= apparent_.low_link_maps.size()) {
      tarven_utils::fault(fmt::format("no low-level map of link {}", user_link));
    }
    return apparent_.low_link_maps[user_link];
  }

  const tarvensim_sites::model::SiteModel& sites_;
  const hl_model::apparent::ApparentModel& apparent_;
  const hl_model::link::InitialLinkWorldPoses& poses_;
};

// A site pair gives two independent points that the constraint pulls together. A link anchor gives
// one point in a's frame, which is carried to b through the compile-time poses, so both ends
// coincide in the initial state and the error starts at zero.
Result<low::model::LowEqualityConnect> connect(const Resolver& r, const vsd::constraint::EqualityConnect& record,
                                               const std::string& owner) {
  low::model::LowEqualityConnect out;
  auto force = force_model(record.spring, owner);
  if (!force) return std::unexpected(force.error());
  out.force_model = *force;
  out.active = record.active;
  if (const auto* pair = std::get_if<vsd::constraint::ConnectSitePair>(&record.connect_type)) {
    auto a = r.site(pair->site_a);
    if (!a) return std::unexpected(a.error());
    auto b = r.site(pair->site_b);
    if (!b) return std::unexpected(b.error());
    out.entity_a = a->entity;
    out.anchor_a = a->anchor;
    out.entity_b = b->entity;
    out.anchor_b = b->anchor;
  } else {
    const auto& anchor = std::get<vsd::constraint::ConnectLinkAnchor>(record.connect_type);
    auto a = r.link(anchor.link_a);
    if (!a) return std::unexpected(a.error());
    out.entity_a = r.entity(*a);
    out.anchor_a = r.to_low(*a, anchor.anchor);
    // With a at (1, 0, 0) and b at (3, 0, 0), both unrotated, a's anchor (0, 0, 0.5) is the world
    // point (1, 0, 0.5) and becomes (-2, 0, 0.5) in b's frame.
    const Eigen::Vector3f world_point = r.pose(*a).apply(anchor.anchor);
    if (anchor.link_b) {
      auto b = r.link(*anchor.link_b);
      if (!b) return std::unexpected(b.error());
      out.entity_b = r.entity(*b);
      out.anchor_b = r.to_low(*b, r.pose(*b).inverse().apply(world_point));
    } else {
      out.entity_b = Entity::world();
      out.anchor_b = world_point;
    }
  }
  // Checked after the frame changes, so a non-finite value that came in through a pose is caught
  // as well as one in the record.
  if (auto ok = check_finite(out.anchor_a, "anchor", owner); !ok) return std::unexpected(ok.error());
  if (auto ok = check_finite(out.anchor_b, "anchor", owner); !ok) return std::unexpected(ok.error());
  return out;
}

/// The weld's relative rotation between the two carrying low-level frames, from the
/// rotation `relative` the user links' frames are to keep (b's relative to a's):
/// q_b_low = q_a_low ⊗ (O_a ⊗ relative ⊗ conj(O_b)), O the user frames' rotations in
/// their carrying frames.
std::array<float, 4> low_relative_rotation(const Eigen::Quaternionf& offset_a, const Eigen::Quaternionf& relative,
                                           const Eigen::Quaternionf& offset_b) {
  // A user frame's world rotation is its carrying frame's rotation times O. Setting q_b_low ⊗ O_b
  // equal to q_a_low ⊗ O_a ⊗ relative and multiplying by conj(O_b) on the right gives this
  // product. With no offsets it is just relative.
  const Eigen::Quaternionf q = (offset_a * relative * offset_b.conjugate()).normalized();
  // Stored as x, y, z, w, the order in which the row code reads it back; Eigen's constructor takes
  // w first, so the two must not be mixed.
  return {q.x(), q.y(), q.z(), q.w()};
}

// Three things must agree here: the anchors, the links whose offsets are applied, and the
// user-level rotation. link_a and link_b stay empty for a world end, which then gets an identity
// offset.
Result<low::model::LowEqualityWeld> weld(const Resolver& r, const vsd::constraint::EqualityWeld& record,
                                         const std::string& owner) {
  low::model::LowEqualityWeld out;
  auto force = force_model(record.spring, owner);
  if (!force) return std::unexpected(force.error());
  out.force_model = *force;
  out.active = record.active;
  std::optional<std::uint64_t> link_a, link_b;
  // A site pair leaves this at identity, so the two links' frames are held aligned; a site
  // contributes its position and its link.
  Eigen::Quaternionf relative = Eigen::Quaternionf::Identity();
  if (const auto* pair = std::get_if<vsd::constraint::WeldSitePair>(&record.weld_type)) {
    auto a = r.site(pair->site_a);
    if (!a) return std::unexpected(a.error());
    auto b = r.site(pair->site_b);
    if (!b) return std::unexpected(b.error());
    out.entity_a = a->entity;
    out.anchor_a = a->anchor;
    out.entity_b = b->entity;
    out.anchor_b = b->anchor;
    out.torque_scale = pair->torque_scale;
    link_a = r.site_link(pair->site_a);
    link_b = r.site_link(pair->site_b);
  } else {
    const auto& anchor = std::get<vsd::constraint::WeldLinkAnchor>(record.weld_type);
    // The anchor is in b's frame (the world's without link_b).
    hl_model::Pose pose_b;
    // b is resolved before a because the anchor is given in its frame and the initial-pose branch
    // below needs pose_b. Without link_b the default pose stands for the world, so it has to be
    // the identity.
    if (anchor.link_b) {
      auto b = r.link(*anchor.link_b);
      if (!b) return std::unexpected(b.error());
      link_b = *b;
      pose_b = r.pose(*b);
      out.entity_b = r.entity(*b);
      out.anchor_b = r.to_low(*b, anchor.anchor);
    } else {
      out.entity_b = Entity::world();
      out.anchor_b = anchor.anchor;
    }
    auto a = r.link(anchor.link_a);
    if (!a) return std::unexpected(a.error());
    link_a = *a;
    out.entity_a = r.entity(*a);
    Eigen::Vector3f point_in_a;
    // An explicit relative_pose sets where b's anchor is to sit in a's frame and how b is to be
    // turned, whatever the initial poses are, so the error need not start at zero.
    if (anchor.relative_pose) {
      const auto& p = *anchor.relative_pose;
      if (auto ok = check_finite(p, "relative_pose", owner); !ok) return std::unexpected(ok.error());
      // Entries 3 to 6 are read as w, x, y, z, so (1, 0, 0, 0) means no rotation.
      const Eigen::Quaternionf q(p[3], p[4], p[5], p[6]);
      // A zero quaternion cannot be scaled to a rotation. Other lengths are accepted and
      // normalized below.
      if (!(q.norm() > 0.0f)) {
        return scene_error(fmt::format("Invalid relative_pose of {}: its quaternion has zero length", owner));
      }
      point_in_a = {p[0], p[1], p[2]};
      relative = q.normalized();
    } else {
      const hl_model::Pose& pose_a = r.pose(*a);
      // Taking both targets from the compile-time poses makes the initial state satisfy the weld.
      // If a is turned 30 degrees and b 90 degrees about z, relative is 60 degrees about z.
      point_in_a = pose_a.inverse().apply(pose_b.apply(anchor.anchor));
      relative = pose_a.rotation.conjugate() * pose_b.rotation;
    }
    out.anchor_a = r.to_low(*a, point_in_a);
    out.torque_scale = anchor.torque_scale;
  }
  const Eigen::Quaternionf offset_a = link_a ? r.offset_rotation(*link_a) : Eigen::Quaternionf::Identity();
  const Eigen::Quaternionf offset_b = link_b ? r.offset_rotation(*link_b) : Eigen::Quaternionf::Identity();
  out.relative_rotation = low_relative_rotation(offset_a, relative, offset_b);
  if (auto ok = check_finite(out.anchor_a, "anchor", owner); !ok) return std::unexpected(ok.error());
  if (auto ok = check_finite(out.anchor_b, "anchor", owner); !ok) return std::unexpected(ok.error());
  if (auto ok = check_finite(std::span<const float>(&out.torque_scale, 1), "torque_scale", owner); !ok) {
    return std::unexpected(ok.error());
  }
  return out;
}

// Without joint_b the row holds joint_a at the constant polycoeff[0]; the other coefficients then
// have no effect but must still be finite.
Result<low::model::LowEqualityJoint> joint(const Resolver& r, const vsd::constraint::EqualityJoint& record,
                                           const std::string& owner) {
  low::model::LowEqualityJoint out;
  auto a = r.joint(record.joint_a);
  if (!a) return std::unexpected(a.error());
  out.joint_a = *a;
  if (record.joint_b) {
    auto b = r.joint(*record.joint_b);
    if (!b) return std::unexpected(b.error());
    out.joint_b = *b;
  }
  auto force = force_model(record.spring, owner);
  if (!force) return std::unexpected(force.error());
  out.force_model = *force;
  if (auto ok = check_finite(record.polycoeff, "polycoeff", owner); !ok) return std::unexpected(ok.error());
  out.polycoeff = record.polycoeff;
  out.active = record.active;
  return out;
}

}  // namespace

// build queries the results of these stages, so they have to run first.
std::vector<tarvensim_hl::vsd2model::PluginDependency> EqualityConstraintsBuilder::deps() const {
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_sites::builder::CompileSites>(),
          tarvensim_hl::vsd2model::dependency_on<tarvensim_hl::compile::linktree::CompileLinkTree>()};
}

BuildResult EqualityConstraintsBuilder::build(tarvensim_hl::vsd2model::BuildContext& context) {
  using tarvensim_core::query::query;
  using tarvensim_hl::compile::record_owner;
  const auto& records = context.world.equality_constraint_set;
  low::model::EqualityModel model;
  // A scene without records still gets an EqualityModel, so a query for the module finds one, but
  // no plugin is registered and the sites and poses are not needed.
  if (records.connects.empty() && records.welds.empty() && records.joints.empty()) {
    context.model.add_module(std::move(model));
    return {};
  }

  const auto& [sites, apparent, poses] =
      query<const tarvensim_sites::model::SiteModel&, const hl_model::apparent::ApparentModel&,
            const hl_model::link::InitialLinkWorldPoses&>(context.model.store());
  const Resolver resolver(sites, apparent, poses);
  for (std::size_t i = 0; i < records.connects.size(); ++i) {
    auto c = connect(resolver, records.connects[i], record_owner("equality connect", records.connects[i].name, i));
    if (!c) return std::unexpected(c.error());
    model.equality_connects.push_back(*c);
  }
  for (std::size_t i = 0; i < records.welds.size(); ++i) {
    auto w = weld(resolver, records.welds[i], record_owner("equality weld", records.welds[i].name, i));
    if (!w) return std::unexpected(w.error());
    model.equality_welds.push_back(*w);
  }
  for (std::size_t i = 0; i < records.joints.size(); ++i) {
    auto j = joint(resolver, records.joints[i], record_owner("equality joint", records.joints[i].name, i));
    if (!j) return std::unexpected(j.error());
    model.equality_joints.push_back(*j);
  }
  // The scene option is a negative switch, inverted here. is_active reads this flag, so a scene
  // with equality disabled still has its records compiled and its plugin registered.
  model.enabled.store(!context.world.simulate_option.disable_equality);

  // Every record resolved: the model changes only now, so a refused scene leaves it as it was.
  context.model.add_module(std::move(model));
  using tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet;
  auto* plugins = context.model.store_mut().try_get_mut<ConstraintPluginSet>();
  if (plugins == nullptr) {
    tarven_utils::fault(fmt::format("Data not found: {}", tarven_utils::type_name<ConstraintPluginSet>()));
  }
  plugins->register_plugin(std::make_unique<low::constraint::BuildEqualityConstraints>());
  return {};
}

}  // namespace tarvensim_equality::builder
