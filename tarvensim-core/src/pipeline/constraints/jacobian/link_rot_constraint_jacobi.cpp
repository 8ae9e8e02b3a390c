#include "tarvensim_core/pipeline/constraints/jacobian/link_rot_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

namespace {

/// The Hamilton product a ⊗ b of (x, y, z, w) quaternions:
///   vec = a_w b_v + b_w a_v + a_v × b_v,   w = a_w b_w − a_v · b_v.
struct Quat {
  Eigen::Vector3f v;
  float w;
};

Quat product(const Quat& a, const Quat& b) {
  return {a.w * b.v + b.w * a.v + a.v.cross(b.v), a.w * b.w - a.v.dot(b.v)};
}

}  // namespace

void LinkRotConstraintJacobi::write_to_slice(std::span<float> values) const {
  const Quat half_left{0.5f * left.vec(), 0.5f * left.w()};
  const Quat right_q{right.vec(), right.w()};
  // s · d · vec((left / 2) ⊗ (ω, 0) ⊗ right)
  auto coefficient = [&](std::uint64_t dof) {
    const Quat omega{axes.axis(dof).angular(), 0.0f};
    return scale * direction.dot(product(product(half_left, omega), right_q).v);
  };
  for_each_path_dof(scene, path_a, [&](std::uint64_t dof) { slice_entry(values, dof) += coefficient(dof); });
  for_each_path_dof(scene, path_b, [&](std::uint64_t dof) { slice_entry(values, dof) -= coefficient(dof); });
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
