#include "pipeline/inertia_force/implicit_velocity_products.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Dense>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "algorithm/link_tree.hpp"
#include "pipeline/inertia_force/implicit_products_scratch.hpp"
#include "tarvensim_core/pipeline/inertia_force/implicit_products_system.hpp"
#include "tarvensim_core/pipeline/inertia_force/velocity_product_jacobian.hpp"
#include "tarvensim_core/pipeline/inertia_force/negative_eigenpairs.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using model::articulation::Articulation;
using tarven_utils::mem::object::ObjectPools;

/// Whether a link of the articulation turns by more than `kFastTurnPerStep` in a step.
bool turns_fast(const Articulation& a, const data::kinematics::LinkKinematics& links, float timestep) {
  const std::span<const MotionVector> velocities =
      algorithm::link_tree::checked_block(std::span<const MotionVector>(links.link_velocities), a.link_start,
                                          a.link_count);
  return std::ranges::any_of(velocities, [&](const MotionVector& v) {
    return v.angular().norm() * timestep > kFastTurnPerStep;
  });
}

/// M·(M + h·D′)⁻¹·c with D′ = D − S₋: D = K + S with K skew (turning the velocity,
/// energy-neutral) and S symmetric; of S = M·V·Λ·Vᵀ·M (Vᵀ·M·V = 1) only the positive Λ
/// are kept, S₋ = M·V·min(Λ, 0)·Vᵀ·M left out. A negative λ is a real growth of the motion
/// (a link whipped as its chain folds); taken implicitly, (1 − hλ/2)/(1 − hλ) overshoots it
/// without bound as h·|λ| nears 1, while left out of M + h·D it grows by 1 + h|λ|/2 a step,
/// below the exact e^(h|λ|/2).
///
/// Solved in the basis of M = Lᵀ·L over the tree of `parents` (`InertiaTreeFactor`):
/// D̃ = L⁻ᵀ·D·L⁻¹ has the symmetric part C = L⁻ᵀ·S·L⁻¹ = Z·Λ·Zᵀ (Zᵀ·Z = 1, V = L⁻¹·Z), so
/// L⁻ᵀ·D′·L⁻¹ = D̃ − Z·min(Λ, 0)·Zᵀ and
///   M·(M + h·D′)⁻¹·c = Lᵀ·(1 + h·(D̃ − Z·min(Λ, 0)·Zᵀ))⁻¹·L⁻ᵀ·c,
/// of which only the negative eigenpairs (Z₋, Λ₋) are computed (`negative_eigenpairs`), and the
/// system is formed and solved at once (`solve_implicit_products_system`).
/// Where M has no factor or C no eigen decomposition, D′ = K. Reads M, D and c from `scratch`
/// (`mass`, `jacobian`, `products`) and leaves the answer in its `implicit`.
void damped_implicit_products(const Eigen::Ref<const Eigen::MatrixXd>& M, double h, ImplicitProductsScratch& scratch) {
  const Eigen::MatrixXd& D = scratch.jacobian;
  if (scratch.factor.factorize(M, scratch.parents)) {
    scratch.factor.reduce(D, scratch.reduced);
    // C = (D̃ + D̃ᵀ)/2 entry by entry from both in column order, no strided read.
    scratch.symmetric.noalias() = 0.5 * (scratch.reduced.reduced + scratch.reduced.transposed);
    const std::optional<NegativeEigenpairs> negative = negative_eigenpairs(scratch.symmetric, scratch.eigenpairs);
    if (negative) {
      Eigen::VectorXd& b = scratch.products;
      scratch.factor.solve_transposed(b);
      solve_implicit_products_system(scratch.reduced.reduced, negative->vectors, negative->values, h, b,
                                     scratch.system);
      scratch.factor.times_transposed(b, scratch.implicit);
      return;
    }
  }
  const Eigen::MatrixXd skew = 0.5 * (D - D.transpose());
  scratch.implicit = M * (M + h * skew).partialPivLu().solve(scratch.products);
}

/// The elimination tree of the articulation's degrees of freedom: each one's parent as a
/// local index, or `NO_PARENT`.
void dof_tree(const Articulation& a, std::vector<std::uint64_t>& parents) {
  parents.clear();
  for (const std::optional<std::uint64_t>& parent : a.dof_parents) {
    parents.push_back(parent.value_or(algebra_sparse::factorization::elimination_tree::NO_PARENT));
  }
}

/// c_v′ = M·(M + h·D′)⁻¹·c_v for articulation a (`damped_implicit_products`), into its entries of
/// `bias_force` (c − c_v + c_v′).
void implicit_articulation(const Articulation& a, VelocityProductJacobian& jacobian, std::span<const float> dof_vel,
                           std::span<const float> mass_matrix, std::span<const double> mass_matrix_in_double,
                           float timestep, std::span<float> bias_force, ImplicitProductsScratch& scratch) {
  const auto m = static_cast<Eigen::Index>(a.dof_count);
  const std::uint64_t entries = a.dof_count * a.dof_count;
  if (mass_matrix_in_double.empty()) {
    const std::span<const float> block =
        algorithm::link_tree::checked_block(mass_matrix, a.mass_matrix_offset, entries);
    scratch.mass = Eigen::Map<const Eigen::MatrixXf>(block.data(), m, m).cast<double>();
  }
  // M read where the step keeps it in double, not copied.
  const Eigen::Map<const Eigen::MatrixXd> M(
      mass_matrix_in_double.empty()
          ? scratch.mass.data()
          : algorithm::link_tree::checked_block(mass_matrix_in_double, a.mass_matrix_offset, entries).data(),
      m, m);
  jacobian.evaluate(a, dof_vel, scratch.c_v, scratch.jacobian);
  Eigen::VectorXd& c = scratch.products;
  c.resize(m);
  for (Eigen::Index r = 0; r < m; ++r) c[r] = scratch.c_v[a.dof_start + static_cast<std::uint64_t>(r)];
  dof_tree(a, scratch.parents);
  // The system solves in place of c: keep c_v for the sum below.
  const std::span<const float> c_v(scratch.c_v.data() + a.dof_start, a.dof_count);
  damped_implicit_products(M, static_cast<double>(timestep), scratch);
  const Eigen::VectorXd& implicit = scratch.implicit;
  for (Eigen::Index r = 0; r < m; ++r) {
    if (!std::isfinite(implicit[r])) return;  // a singular M + h·D keeps the explicit terms
  }
  for (Eigen::Index r = 0; r < m; ++r) {
    float& entry = bias_force[a.dof_start + static_cast<std::uint64_t>(r)];
    entry = static_cast<float>(static_cast<double>(entry) - static_cast<double>(c_v[static_cast<std::size_t>(r)]) +
                               implicit[r]);
  }
}

}  // namespace

void take_fast_velocity_products_implicitly(const model::scene::LowPhyScene& scene,
                                            const model::link::LinkInertias& inertias,
                                            const data::kinematics::LinkKinematics& links,
                                            std::span<const float> dof_vel, std::span<const float> mass_matrix,
                                            std::span<const double> mass_matrix_in_double, float timestep,
                                            std::span<float> bias_force,
                                            tarven_utils::mem::object::ObjectPoolsCell& pools) {
  const auto& articulations = scene.articulations.articulations;
  const auto fast = [&](const Articulation& a) { return a.dof_count > 0 && turns_fast(a, links, timestep); };
  if (std::ranges::none_of(articulations, fast)) return;
  auto scratch = ObjectPools::take<ImplicitProductsScratch>(pools);
  VelocityProductJacobian jacobian(scene, inertias, links, scratch->links, pools);
  for (const Articulation& a : articulations) {
    if (!fast(a)) continue;
    implicit_articulation(a, jacobian, dof_vel, mass_matrix, mass_matrix_in_double, timestep, bias_force, *scratch);
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force
