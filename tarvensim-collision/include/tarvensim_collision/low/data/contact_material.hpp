#pragma once

// The material of a contact from the materials of its two colliders.

#include <cstdint>
#include <optional>

#include <Eigen/Core>

#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/constraint/constraint_force_model.hpp"
#include "tarvensim_core/model/options/options.hpp"

namespace tarvensim_collision::low::data {

/// What a contact uses of its colliders' materials.
struct ContactMaterial {
  /// Sliding, torsional and rolling friction coefficients.
  Eigen::Vector3f friction = Eigen::Vector3f::Zero();
  tarvensim_core::model::constraint::ConstraintForceModel model;
  std::uint8_t condim = 3;
};

/// Blends force model a with b at weight x of b. Same kind: every coefficient
/// becomes a + (b − a)·x (32-bit floats, in that order); different kinds: the
/// kind with the smaller value wins, unchanged.
tarvensim_core::model::constraint::ConstraintForceModel combine(
    const tarvensim_core::model::constraint::ConstraintForceModel& a,
    const tarvensim_core::model::constraint::ConstraintForceModel& b, float x);

/// The weight of B's model: x = mix_b / (mix_a + mix_b), and 0.5 when the two
/// sum to zero (both zero included), where the quotient has no meaning.
float force_mix_weight(float mix_a, float mix_b);

/// The collider of higher priority supplies the whole material; on equal
/// priority friction is the component-wise maximum, the model is `combine`d at
/// `force_mix_weight`, and condim is the larger. Then the options' friction
/// override replaces the friction and their contact-force override replaces the
/// model. Written into `material`, every field of it: a material returned was stored
/// in pieces and copied on whole (stalled loads for every pair of a step).
void write_contact_material(ContactMaterial& material, const tarvensim_core::model::collider::PhysMaterial& a,
                            std::uint32_t priority_a, const tarvensim_core::model::collider::PhysMaterial& b,
                            std::uint32_t priority_b, const tarvensim_core::model::options::Options& options);

}  // namespace tarvensim_collision::low::data
