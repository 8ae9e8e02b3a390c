#include "pipeline/inertia_force/implicit_velocity_products.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <Eigen/Dense>

#include "algorithm/link_tree.hpp"
#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"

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

/// Evaluates c_v(q̇) of one articulation for any q̇ at the step's pose: inverse dynamics
/// at q̈ = 0 with the world at rest and no external force, over link velocities
/// propagated from q̇, both over that articulation's links alone.
class VelocityProducts {
public:
  VelocityProducts(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                   const data::kinematics::LinkKinematics& links, tarven_utils::mem::object::ObjectPoolsCell& pools)
      : scene_(scene),
        inertias_(inertias),
        links_(links),
        zero_acc_(ObjectPools::take_sized<std::vector<float>>(pools, scene.num_dof_vel)),
        no_forces_(ObjectPools::take_sized<std::vector<ForceVector>>(pools, scene.links.size())),
        accelerations_(ObjectPools::take_sized<std::vector<MotionVector>>(pools, scene.links.size())),
        forces_(ObjectPools::take_sized<std::vector<ForceVector>>(pools, scene.links.size())) {
    std::ranges::fill(*zero_acc_, 0.0f);
    std::ranges::fill(*no_forces_, ForceVector{});
  }

  void evaluate(const Articulation& a, std::span<const float> dof_vel, std::vector<float>& c_v) {
    algorithm::forward_kinematics::propagate_articulation_velocities(scene_, links_, dof_vel, a);
    const InverseDynamicsInput input{*zero_acc_, links_, *no_forces_, MotionVector{}};
    articulation_inverse_dynamics(scene_, inertias_, input, {c_v, *accelerations_, *forces_}, a);
  }

private:
  const model::scene::LowPhyScene& scene_;
  const model::link::LinkInertias& inertias_;
  /// A copy of the step's link kinematics whose velocities are rewritten (taken only
  /// on steps that turn fast).
  data::kinematics::LinkKinematics links_;
  tarven_utils::mem::object::Guard<std::vector<float>> zero_acc_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> no_forces_;
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> accelerations_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> forces_;
};

/// D without the part that speeds motion up: D = K + S with K skew (turning the
/// velocity, energy-neutral) and S symmetric; of S = M·V·Λ·Vᵀ·M (Vᵀ·M·V = 1) only
/// the positive Λ are kept. A negative λ is a real growth of the motion (a link
/// whipped as its chain folds); taken implicitly, (1 − hλ/2)/(1 − hλ) overshoots it
/// without bound as h·|λ| nears 1, while left out of M + h·D it grows by 1 + h|λ|/2
/// a step, below the exact e^(h|λ|/2).
Eigen::MatrixXd damping_part(const Eigen::MatrixXd& M, const Eigen::MatrixXd& D) {
  const Eigen::MatrixXd S = 0.5 * (D + D.transpose());
  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> eigen(S, M);
  if (eigen.info() != Eigen::Success) return D - S;
  const Eigen::MatrixXd MV = M * eigen.eigenvectors();
  const Eigen::VectorXd positive = eigen.eigenvalues().cwiseMax(0.0);
  return (D - S) + MV * positive.asDiagonal() * MV.transpose();
}

/// c_v′ = M·(M + h·D′)⁻¹·c_v for articulation a, D′ the `damping_part` of D, into its entries of `bias_force`
/// (c − c_v + c_v′).
void implicit_articulation(const Articulation& a, VelocityProducts& products, std::span<const float> dof_vel,
                           std::span<const float> mass_matrix, std::span<const double> mass_matrix_in_double,
                           float timestep, std::span<float> bias_force,
                           std::vector<float>& perturbed, std::vector<float>& c_v, std::vector<float>& plus,
                           std::vector<float>& minus) {
  const auto m = static_cast<Eigen::Index>(a.dof_count);
  const std::uint64_t entries = a.dof_count * a.dof_count;
  const std::span<const float> block = algorithm::link_tree::checked_block(mass_matrix, a.mass_matrix_offset, entries);
  const Eigen::MatrixXd M =
      mass_matrix_in_double.empty()
          ? Eigen::MatrixXd(Eigen::Map<const Eigen::MatrixXf>(block.data(), m, m).cast<double>())
          : Eigen::MatrixXd(Eigen::Map<const Eigen::MatrixXd>(
                algorithm::link_tree::checked_block(mass_matrix_in_double, a.mass_matrix_offset, entries).data(), m,
                m));
  products.evaluate(a, dof_vel, c_v);
  float largest = 1.0f;
  for (Eigen::Index k = 0; k < m; ++k) largest = std::max(largest, std::fabs(dof_vel[a.dof_start + k]));
  const float epsilon = largest;
  Eigen::MatrixXd D(m, m);
  perturbed.assign(dof_vel.begin(), dof_vel.end());
  for (Eigen::Index k = 0; k < m; ++k) {
    const std::uint64_t dof = a.dof_start + static_cast<std::uint64_t>(k);
    perturbed[dof] = dof_vel[dof] + epsilon;
    products.evaluate(a, perturbed, plus);
    perturbed[dof] = dof_vel[dof] - epsilon;
    products.evaluate(a, perturbed, minus);
    perturbed[dof] = dof_vel[dof];
    for (Eigen::Index r = 0; r < m; ++r) {
      const std::uint64_t row = a.dof_start + static_cast<std::uint64_t>(r);
      D(r, k) = (static_cast<double>(plus[row]) - static_cast<double>(minus[row])) / (2.0 * epsilon);
    }
  }
  Eigen::VectorXd c(m);
  for (Eigen::Index r = 0; r < m; ++r) c[r] = c_v[a.dof_start + static_cast<std::uint64_t>(r)];
  const Eigen::VectorXd implicit = M * (M + static_cast<double>(timestep) * damping_part(M, D)).partialPivLu().solve(c);
  for (Eigen::Index r = 0; r < m; ++r) {
    if (!std::isfinite(implicit[r])) return;  // a singular M + h·D keeps the explicit terms
  }
  for (Eigen::Index r = 0; r < m; ++r) {
    float& entry = bias_force[a.dof_start + static_cast<std::uint64_t>(r)];
    entry = static_cast<float>(static_cast<double>(entry) - c[r] + implicit[r]);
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
  VelocityProducts products(scene, inertias, links, pools);
  auto perturbed = ObjectPools::take<std::vector<float>>(pools);
  auto c_v = ObjectPools::take<std::vector<float>>(pools);
  auto plus = ObjectPools::take<std::vector<float>>(pools);
  auto minus = ObjectPools::take<std::vector<float>>(pools);
  for (const Articulation& a : articulations) {
    if (!fast(a)) continue;
    implicit_articulation(a, products, dof_vel, mass_matrix, mass_matrix_in_double, timestep, bias_force, *perturbed,
                          *c_v, *plus, *minus);
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force
