#pragma once

// The explicit step, the free velocity and the inverse of a long chain's inertia in double
// precision. Its inertia is held in double precision (`ImpulseDynamicSystem::inertia_in_double`:
// the single-precision H of a chain of more than about a hundred links is indefinite), and so
// are its damped matrix, the right-hand side formed from it and their factorisation.

#include <span>

#include "algorithm/impulse_method/solver/common/shifted_double_ltl.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/handed_on_long_block.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// Relative pivot floor of a block held in double precision: its rounding (2⁻⁵³ of each
/// entry) stays far below it, and a chain's pivots (about 3/n³ of their diagonal, n links
/// below) above it up to some ten thousand links.
inline constexpr double kRelativePivotFloorInDouble = 1e-12;

/// Whether the island holds a block of d rows in double precision.
bool held_in_double(const ImpulseDynamicSystem& system, std::uint64_t d);

/// For each block of at least `kLongBlockRows` rows held in double precision, its entries of
///   (H + dt·D)·a = H·x + f − c − D·v
/// into `a`, all in double precision: D the joint damping (d_k·H(k, k) on the diagonal) and
/// the damping forces' c·JᵀJ, as the single-precision step forms them. `system.parents`
/// already has the damping forces' couplings merged. Returns the first DOF whose pivot was
/// raised to its floor.
SingularDof solve_long_blocks_in_double(const ImpulseDynamicSystem& system, std::span<float> a);

/// For each block held in double precision, its entries of
///   v_free = (H + dt·D)⁻¹·(H·(v + dt·x) + dt·(f − c))
/// into `v_free`, all in double precision (D as above); a block's entries are those
/// `handed_on` keeps where it solved the same system (`HandedOnLongBlock::solution_of`).
void free_velocity_of_long_blocks_in_double(const ImpulseDynamicSystem& system, std::span<float> v_free,
                                            const HandedOnLongBlock* handed_on);

/// Sees each long block's factor before its inverse is formed, for a backend that may hand
/// the island on rather than invert it.
class BeforeLongBlockInverse {
public:
  /// Whether to stop before the inverse of the block whose first DOF is `begin`; `factor`
  /// factorises its H + dt·D.
  virtual bool hands_on(std::uint64_t begin, const ShiftedDoubleLtl& factor) = 0;

protected:
  ~BeforeLongBlockInverse() = default;
};

/// The same, and each such block of `system.inertia` replaced by (H + dt·D)⁻¹ from the same
/// factor, for a backend that applies the impulses through H's inverse; the first DOF whose
/// pivot was raised kept in `system.singular_inertia_dof` where it comes before the one there.
/// With `check`, each block's factor is shown to it before the inverse: once it hands on, no
/// block is inverted or solved further and the result is false (what was written of
/// `system.inertia` and `v_free` is then not to be read); the block that handed on is solved
/// into `kept` when given, for the solver the island goes to.
bool free_velocity_and_inverse_of_long_blocks_in_double(ImpulseDynamicSystem& system, std::span<float> v_free,
                                                        BeforeLongBlockInverse* check, HandedOnLongBlock* kept);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
