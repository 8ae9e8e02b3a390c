#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping_view.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/gathered_block_inverse.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/solver_options.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// Blocks of at least this many rows (a long chain) may lose single precision: the pivots
/// of a chain of n similar links keep about 3/n³ of their diagonal, below 2⁻¹² past about
/// 23 links. Their inertia is also formed in double precision (`inertia_in_double`).
inline constexpr std::uint64_t kLongBlockRows = 32;

/// One constraint island as every backend sees it: views into the island's part
/// of the world's islanded system (n = the island's DOF count).
///
/// The step solved is, with H the block-diagonal inertia and D the implicit
/// damping,
///   (H + dt·D)·v_new = H·(v_in + dt·x) + dt·(f − c) + Jᵀ·λ,
/// the impulses λ satisfying the equality and unilateral rows.
struct ImpulseDynamicSystem {
  /// Every member from its argument, in the list: a system formed member by member
  /// is not first zero-filled whole, as the braced form of its ~700 bytes is.
  ImpulseDynamicSystem(std::optional<std::span<const float>> joint_damping_, const SolverOptions& options_,
                       const algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float>& inertia_,
                       std::span<const double> inertia_in_double_, std::span<std::uint64_t> parents_,
                       const DampingView& damping_, tarven_utils::mem::object::ObjectPoolsCell& pools_,
                       std::span<const float> bias_force_,
                       std::optional<constraint::UnilateralConstraintsView>&& unilateral_,
                       const constraint::EqualityConstraintsView& equality_, std::span<float> v_,
                       std::span<float> acceleration_, std::span<const float> explicit_force_,
                       std::span<const float> explicit_acceleration_, std::span<float> lambda_,
                       std::span<float> eq_lambda_, float dt_)
      : joint_damping(joint_damping_),
        options(options_),
        inertia(inertia_),
        inertia_in_double(inertia_in_double_),
        parents(parents_),
        damping(damping_),
        pools(&pools_),
        bias_force(bias_force_),
        unilateral(std::move(unilateral_)),
        equality(equality_),
        v(v_),
        acceleration(acceleration_),
        explicit_force(explicit_force_),
        explicit_acceleration(explicit_acceleration_),
        lambda(lambda_),
        eq_lambda(eq_lambda_),
        dt(dt_),
        singular_inertia_dof(std::nullopt) {}

  /// Joint damping factors d (per DOF); present when the island has joint damping.
  std::optional<std::span<const float>> joint_damping;
  SolverOptions options;
  /// H: the island's mass-group blocks. Backends overwrite it: damping is added,
  /// then every block is replaced by its inverse.
  algebra_sparse::diagonal::DiagonalBlockMatrixViewMut<float> inertia;
  /// H's block values in double precision, in the layout of `inertia`'s values, when the
  /// island has a block of at least `kLongBlockRows` rows (empty otherwise): such blocks are
  /// solved from these (the single-precision H of a long chain is indefinite), the others
  /// hold their single-precision values widened. Left as they are by the backends.
  std::span<const double> inertia_in_double;
  /// Parent of each DOF in its block's elimination tree, local to the block (all
  /// bits set: none). Generalised damping may add links.
  std::span<std::uint64_t> parents;
  DampingView damping;
  /// The solving thread's object pools.
  tarven_utils::mem::object::ObjectPoolsCell* pools;
  /// c: Coriolis, centrifugal and gravity terms.
  std::span<const float> bias_force;
  /// Always present when built by the island solve, empty without unilateral rows.
  std::optional<constraint::UnilateralConstraintsView> unilateral;
  constraint::EqualityConstraintsView equality;
  /// In: the velocity before the solve; out: the new velocity.
  std::span<float> v;
  /// Out: (v_new − v_in)/dt.
  std::span<float> acceleration;
  /// f
  std::span<const float> explicit_force;
  /// x
  std::span<const float> explicit_acceleration;
  /// Warm start in, solved impulses out.
  std::span<float> lambda;
  std::span<float> eq_lambda;
  float dt;
  /// Out: the first DOF whose inertia pivot the solve raised to its floor (a block
  /// singular or not positive definite there), if any.
  std::optional<std::uint64_t> singular_inertia_dof;
  /// Its system's structure id (`IslandedDynamicSystem::structure_id`) when the island is
  /// the system's only one, else 0. A world of one island (a body at rest) may give its solve
  /// the same inputs, bit for bit, step after step, where a thread solving many islands in
  /// turn does not: only such an island's solve keeps a record of what its inputs gave, keyed
  /// by this id for the arrays' structure and by their values.
  std::uint64_t structure_id = 0;
  /// The inverses of some of its blocks, formed beside other islands' before its solve, in
  /// block order (none by default): `invert_diag_inertia_matrix_taking` takes each where its
  /// block is the one it was formed from.
  std::span<const GatheredBlockInverse> gathered_inverses;

  std::uint64_t num_dofs() const { return v.size(); }
  std::uint64_t num_unilateral() const { return unilateral ? unilateral->num_rows() : 0; }
  std::uint64_t num_equality() const { return equality.num_rows(); }
  tarven_utils::mem::object::ObjectPoolsCell& object_pools() const { return *pools; }

  /// Checks, in order, faulting with an equality assertion: with unilateral rows,
  /// `lambda` has one entry per unilateral row, `eq_lambda` one per equality row,
  /// and both Jacobians have n columns; the bias force and the explicit
  /// acceleration have n entries; with damping forces, the damping view is valid
  /// for the number of blocks.
  void validate() const;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
