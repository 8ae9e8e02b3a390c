#pragma once

// Which contacts take part in a step's solve, and the axes of their rows.

#include <cstdint>
#include <span>

#include <Eigen/Core>

#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/options/options.hpp"

namespace tarvensim_collision::low::data {

/// What deriving the active contacts reads besides the contact set.
struct ActiveContactInputs {
  std::span<const tarvensim_core::model::collider::Collider> colliders;
  const tarvensim_core::data::kinematics::LinkKinematics& kinematics;
  const tarvensim_core::data::kinematics::GlobalTransforms& transforms;
  const model::ContactModel& contact_model;
  const tarvensim_core::model::options::Options& options;
  const tarvensim_core::model::collider::PhysMaterials& materials;
};

/// Rewrites `active_contacts`, `contact_to_active`, the three axis counts and the
/// pipeline's `constraints`. Per contact c, in order:
///   gap g = max(gap_a, gap_b): with g ≠ 0, c is inactive while depth > −g, else
///     position += normal·g/2 and depth += g (the stored contact changes);
///   material by `contact_material`;
///   v_rel = v_B(p + n·d) − v_A(p), a body point x moving with v₀ + ω × x (zero
///     for mocap bodies); normal_velocity = n · v_rel; a `Hard` contact that
///     separates (normal_velocity > 0) without penetrating (depth ≥ 0) is inactive;
///   pyramid friction (slide > 0, condim ≥ 3): `friction_count` axes t ⟂ n with
///     (t, slide, t · v_rel); torsion (spin > 0, condim > 3): (n, spin); rolling
///     (roll > 0, condim 6): `friction_count` axes ⟂ n with roll.
/// A cone friction kind that would need sliding or rolling axes faults with
/// "Cone Friction model not complete yet!" (compiled models never have it).
void compute_active_contacts(ContactData& data, ContactPipelineData& pipeline, const ActiveContactInputs& inputs);

/// Faults with "local_constraint_index {k} out of range for active contact {contact_index}".
[[noreturn]] void axis_out_of_range(std::uint64_t k, std::uint64_t contact_index);

/// The world axis of local axis k of `active`: 0 the normal, then friction,
/// torsional and rolling axes. Any other k faults (`axis_out_of_range`). Inline:
/// asked for every contact row of a step.
inline const Eigen::Vector3f& get_axis(const ActiveContact& active, std::uint64_t k, const ContactData& data,
                                       const ContactPipelineData& pipeline) {
  const ContactConstraints& constraints = pipeline.constraints;
  if (k == 0) {
    if (active.contact_index >= data.set.contacts.size()) axis_out_of_range(k, active.contact_index);
    return data.set.contacts[active.contact_index].normal;
  }
  std::uint64_t next = 1;
  if (active.friction) {
    if (k < next + active.friction->count) {
      const std::uint64_t i = active.friction->start + (k - next);
      if (i >= constraints.friction_axes.size()) axis_out_of_range(k, active.contact_index);
      return constraints.friction_axes[i].axis;
    }
    next += active.friction->count;
  }
  if (active.torsion) {
    if (k == next) {
      if (*active.torsion >= constraints.torsional_axes.size()) axis_out_of_range(k, active.contact_index);
      return constraints.torsional_axes[*active.torsion].axis;
    }
    next += 1;
  }
  if (active.rolling && k >= next && k < next + active.rolling->count) {
    const std::uint64_t i = active.rolling->start + (k - next);
    if (i >= constraints.rolling_axes.size()) axis_out_of_range(k, active.contact_index);
    return constraints.rolling_axes[i].axis;
  }
  axis_out_of_range(k, active.contact_index);
}

}  // namespace tarvensim_collision::low::data
