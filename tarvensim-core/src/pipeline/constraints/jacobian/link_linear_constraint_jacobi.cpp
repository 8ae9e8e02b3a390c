#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"
#include "velkora_math/packet_lanes.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

void dof_out_of_range(std::uint64_t dof, std::uint64_t limit) {
  tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, limit));
}

void LinkLinearConstraintJacobi::write_to_slice(std::span<float> values) const {
  const std::span<const float> all = axes.axes;
  const std::uint64_t limit = axis_dot_limit(values, all);
  for_each_path_dof(scene, path, [&](std::uint64_t dof) { add_axis_dot(values, all, limit, dof, coefficients); });
}

namespace {

/// axis_dots' packets, inlined into its baseline and its AVX2 form: the same
/// operations in the same order (no fused multiply-add), so the same bits, in
/// fewer instructions where AVX's three-operand forms are there.
[[gnu::always_inline]] inline void axis_dots_in_packets(std::span<const float> axes,
                                                        std::span<const std::uint64_t> dofs,
                                                        const Eigen::Matrix<float, 6, 1>& c, float* values) {
  if (dofs.size() < 4) {
    for (std::size_t i = 0; i < dofs.size(); ++i) values[i] = axis_dot(axes, dofs[i], c);
    return;
  }
  const __m128 c0 = _mm_set1_ps(c[0]);
  const __m128 c1 = _mm_set1_ps(c[1]);
  const __m128 c2 = _mm_set1_ps(c[2]);
  const __m128 c3 = _mm_set1_ps(c[3]);
  const __m128 c4 = _mm_set1_ps(c[4]);
  const __m128 c5 = _mm_set1_ps(c[5]);
  // Components 4 and 5 of an axis as (a₄, a₅, 0, 0).
  const auto last_two = [](const float* axis) -> __m128 { return velkora_math::packet_lanes::load_two(axis + 4); };
  const auto four_at = [&](std::size_t i) {
    const float* const a = axes.data() + 6 * dofs[i];
    const float* const b = axes.data() + 6 * dofs[i + 1];
    const float* const d = axes.data() + 6 * dofs[i + 2];
    const float* const e = axes.data() + 6 * dofs[i + 3];
    // Rows of the four axes' first four components, transposed to one packet a component.
    __m128 k0 = _mm_loadu_ps(a);
    __m128 k1 = _mm_loadu_ps(b);
    __m128 k2 = _mm_loadu_ps(d);
    __m128 k3 = _mm_loadu_ps(e);
    _MM_TRANSPOSE4_PS(k0, k1, k2, k3);
    const __m128 ab = _mm_unpacklo_ps(last_two(a), last_two(b));  // (a₄, b₄, a₅, b₅)
    const __m128 de = _mm_unpacklo_ps(last_two(d), last_two(e));  // (d₄, e₄, d₅, e₅)
    const __m128 k4 = _mm_movelh_ps(ab, de);
    const __m128 k5 = _mm_movehl_ps(de, ab);
    const __m128 head = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k0, c0), _mm_mul_ps(k2, c2)),
                                   _mm_add_ps(_mm_mul_ps(k1, c1), _mm_mul_ps(k3, c3)));
    _mm_storeu_ps(values + i, _mm_add_ps(head, _mm_add_ps(_mm_mul_ps(k4, c4), _mm_mul_ps(k5, c5))));
  };
  // The last packet ends at the last DOF, rewriting values of the one before it.
  for (std::size_t i = 0; i + 4 < dofs.size(); i += 4) four_at(i);
  four_at(dofs.size() - 4);
}

[[gnu::noinline]] TARVEN_TARGET_AVX2 void axis_dots_wide(std::span<const float> axes,
                                                            std::span<const std::uint64_t> dofs,
                                                            const Eigen::Matrix<float, 6, 1>& c, float* values) {
  axis_dots_in_packets(axes, dofs, c, values);
}

/// Read once, as the module loads.
const bool kWide = tarven_utils::has_wide_vectors();

}  // namespace

void axis_dots(std::span<const float> axes, std::span<const std::uint64_t> dofs, const Eigen::Matrix<float, 6, 1>& c,
               float* values) {
  if (kWide) {
    axis_dots_wide(axes, dofs, c, values);
    return;
  }
  axis_dots_in_packets(axes, dofs, c, values);
}

void add_chain_row(std::span<float> values, const forward::DofWorldAxes& axes, std::span<const std::uint64_t> dofs,
                   const Eigen::Matrix<float, 6, 1>& c) {
  add_axis_dots(values, axes.axes, dofs, c);
}

void append_path_dofs(const model::scene::LowPhyScene& scene, const utils::LinkTraversalPath& path,
                      std::vector<std::uint64_t>& out) {
  for_each_path_dof(scene, path, [&](std::uint64_t dof) { out.push_back(dof); });
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
