#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// The joint-space equation of motion M(q) q̈ + c(q, q̇) = τ of one world at the
/// current step, written by `ComputeInertiaMatrixBiasForce`.
class InertiaMatrixBiasForce final : public anyset::Storable<InertiaMatrixBiasForce, plugin::AnyData> {
public:
  /// M with armature, as the dense blocks of the articulations: articulation a
  /// with n degrees of freedom owns n² floats at its `mass_matrix_offset`,
  /// column-major, entry (i, j) (counted from its `dof_start`) at
  /// offset + i + j·n; both triangles stored. Entries coupling two branches of a
  /// tree stay 0.
  std::vector<float> inertia_matrix;
  /// M in double precision, in the layout of `inertia_matrix`, when some articulation has
  /// at least `kLongBlockRows` degrees of freedom (empty otherwise): those articulations'
  /// blocks formed in double precision (single precision cannot hold a long chain's M),
  /// every other block widened from `inertia_matrix`.
  std::vector<double> inertia_matrix_in_double;
  /// c, one per degree of freedom: velocity-product terms, gravity and minus the
  /// external link forces. In an articulation with a link turning more than a
  /// tenth of a radian a step the velocity products c_v are M·(M + h·D′)⁻¹·c_v,
  /// D′ the turning and damping part of ∂c_v/∂q̇, so that the step takes them
  /// linearly implicitly.
  std::vector<float> bias_force;
};

}  // namespace tarvensim_core::pipeline::inertia_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce,
                 "tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce");
