#include "tarvensim_collision/low/data/active_contacts.hpp"

#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_collision/low/data/contact_material.hpp"
#include "tarvensim_core/math.hpp"

namespace tarvensim_collision::low::data {

namespace {

using tarvensim_core::model::collider::BodyKind;
using tarvensim_core::model::collider::Collider;
using tarvensim_core::model::constraint::ConstraintForceKind;

/// A body's velocity field, (ω; v0): a point x moves with v0 + ω × x.
struct BodyVelocity {
  tarvensim_core::data::kinematics::LinkKinematics::MotionVector field;

  Eigen::Vector3f at(const Eigen::Vector3f& x) const { return field.linear() + field.angular().cross(x); }
};

/// Writes the velocity field of the collider's body into `out`. The link's field is
/// made in place, where the callee writes it: copied on, its single-float stores
/// were read back by wider loads, which cannot take their value from them and wait
/// for the stores to reach the cache.
void velocity_of(const Collider& collider, const ActiveContactInputs& inputs, BodyVelocity& out) {
  using tarvensim_core::data::kinematics::LinkKinematics;
  if (collider.parent.kind == BodyKind::Mocap) {
    out = {};
    return;
  }
  // The field is trivially destructible: a new one takes the old one's place.
  static_assert(std::is_trivially_destructible_v<LinkKinematics::MotionVector>);
  ::new (static_cast<void*>(&out.field)) LinkKinematics::MotionVector(
      LinkKinematics::get_link_velocity_base(inputs.kinematics.link_velocities, collider.parent.index,
                                             inputs.transforms));
}

template <class T>
const T& checked(std::span<const T> items, std::uint64_t index, const char* what) {
  if (index >= items.size()) tarven_utils::fault(fmt::format("invalid {} index {} ({})", what, index, items.size()));
  return items[index];
}

[[noreturn]] void cone_incomplete() { tarven_utils::fault("Cone Friction model not complete yet!"); }

/// What the contacts of one collider pair share. The contacts of a pair are
/// consecutive, so their material and body velocities are worked out once for the
/// pair, and the tangent axes once for each run of bit-identical normals (a convex
/// manifold has one normal for all its points).
class PairShared {
public:
  PairShared(const ActiveContactInputs& inputs, std::span<const tarvensim_core::model::collider::PhysMaterial> materials,
             TangentAxesMemo& tangents)
      : inputs_(inputs), materials_(materials), tangents_(tangents) {}

  /// Switches to the pair (a, b) unless it is the current one.
  void use(std::uint64_t index_a, const Collider& a, std::uint64_t index_b, const Collider& b) {
    if (current_ && index_a == pair_a_ && index_b == pair_b_) return;
    current_ = true;
    pair_a_ = index_a;
    pair_b_ = index_b;
    write_contact_material(material_, checked(materials_, a.material_index, "material"), a.priority,
                           checked(materials_, b.material_index, "material"), b.priority, inputs_.options);
    velocity_of(a, inputs_, velocity_a_);
    velocity_of(b, inputs_, velocity_b_);
  }

  const ContactMaterial& material() const { return material_; }
  const BodyVelocity& velocity_a() const { return velocity_a_; }
  const BodyVelocity& velocity_b() const { return velocity_b_; }

  /// `count` unit axes perpendicular to n.
  const std::vector<Eigen::Vector3f>& tangent_axes(const Eigen::Vector3f& n, std::uint64_t count) {
    TangentAxesMemo& memo = tangents_;
    if (!memo.filled || count != memo.count || std::memcmp(n.data(), memo.normal.data(), sizeof(float) * 3)) {
      // Unmarked while the axes are rewritten, so that a failed fill is never read
      // as the axes of the old normal.
      memo.filled = false;
      tarvensim_core::math::generate_plannar_symmetric_unit_vectors(n, count, memo.axes);
      memo.filled = true;
      memo.normal = n;
      memo.count = count;
    }
    return memo.axes;
  }

private:
  const ActiveContactInputs& inputs_;
  std::span<const tarvensim_core::model::collider::PhysMaterial> materials_;
  bool current_ = false;
  std::uint64_t pair_a_ = 0;
  std::uint64_t pair_b_ = 0;
  ContactMaterial material_;
  BodyVelocity velocity_a_;
  BodyVelocity velocity_b_;
  TangentAxesMemo& tangents_;
};

}  // namespace

void compute_active_contacts(ContactData& data, ContactPipelineData& pipeline, const ActiveContactInputs& inputs) {
  using model::FrictionKind;
  ContactSet& set = data.set;
  ContactConstraints& constraints = pipeline.constraints;
  set.active_contacts.clear();
  constraints.clear();
  set.contact_to_active.assign(set.contacts.size(), kNotActive);
  const std::span<const tarvensim_core::model::collider::PhysMaterial> materials(inputs.materials.materials);
  PairShared shared(inputs, materials, pipeline.tangent_axes);
  const FrictionKind kind = inputs.contact_model.friction_kind;
  const std::uint64_t count = inputs.contact_model.friction_count;

  for (std::uint64_t c = 0; c < set.contacts.size(); ++c) {
    Contact& contact = set.contacts[c];
    const Collider& a = checked(inputs.colliders, contact.collider_a, "collider");
    const Collider& b = checked(inputs.colliders, contact.collider_b, "collider");

    const float gap = tarven_utils::fmax(a.gap, b.gap);
    if (gap != 0.0f) {
      if (contact.depth > -gap) continue;
      contact.position += contact.normal * (gap / 2.0f);
      contact.depth += gap;
    }

    shared.use(contact.collider_a, a, contact.collider_b, b);
    const ContactMaterial& material = shared.material();

    const Eigen::Vector3f& n = contact.normal;
    const Eigen::Vector3f& p = contact.position;
    const Eigen::Vector3f v_rel = shared.velocity_b().at(p + n * contact.depth) - shared.velocity_a().at(p);
    const float normal_velocity = n.dot(v_rel);
    // A separating hard contact needs no row, unless it penetrates (depth < 0): its
    // row then keeps it from sinking further within the step, where gravity alone
    // would take it deeper (without position correction, for good).
    if (material.model.kind == ConstraintForceKind::Hard && normal_velocity > 0.0f && contact.depth >= 0.0f) {
      continue;
    }

    // Filled where it is kept: a record built aside went through the stack in
    // pieces that were copied on whole (stalled loads).
    // Each active contact has one parameter record, at its own index: the records'
    // count is not worked out again from their vector's ends (a division by the
    // record size).
    const std::uint64_t index = set.active_contacts.size();
    set.contact_to_active[c] = index;
    ActiveContact& active = set.active_contacts.emplace_back();
    active.contact_index = c;
    active.params_index = index;
    constraints.force_params.push_back({material.model, normal_velocity});

    const auto [slide, spin, roll] = std::tuple{material.friction[0], material.friction[1], material.friction[2]};
    if (slide > 0.0f && material.condim >= 3 && kind != FrictionKind::None) {
      if (kind == FrictionKind::Cone) cone_incomplete();
      active.friction = AxisRange{constraints.friction_axes.size(), count};
      for (const Eigen::Vector3f& t : shared.tangent_axes(n, count)) {
        constraints.friction_axes.push_back({t, slide, t.dot(v_rel)});
      }
    }
    if (spin > 0.0f && material.condim > 3) {
      active.torsion = constraints.torsional_axes.size();
      constraints.torsional_axes.push_back({n, spin});
    }
    if (roll > 0.0f && material.condim == 6 && kind != FrictionKind::None) {
      if (kind == FrictionKind::Cone) cone_incomplete();
      active.rolling = AxisRange{constraints.rolling_axes.size(), count};
      for (const Eigen::Vector3f& t : shared.tangent_axes(n, count)) constraints.rolling_axes.push_back({t, roll});
    }
  }
  data.num_friction_axes = constraints.friction_axes.size();
  data.num_torsional_axes = constraints.torsional_axes.size();
  data.num_rolling_axes = constraints.rolling_axes.size();
}

void axis_out_of_range(std::uint64_t k, std::uint64_t contact_index) {
  tarven_utils::fault(fmt::format("local_constraint_index {} out of range for active contact {}", k, contact_index));
}

}  // namespace tarvensim_collision::low::data
