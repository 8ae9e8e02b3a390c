#include "low/constraint/chain_row_dots.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "velkora_math/packet_lanes.hpp"

namespace tarvensim_collision::low::constraint {

namespace {

using Row = Eigen::Matrix<float, 6, 1>;

/// The kernel, inlined into its baseline and its AVX2 form: the same operations in the
/// same order (no fused multiply-add), so the same bits.
[[gnu::always_inline]] inline void dots_in_packets(std::span<const float> axes, std::span<const std::uint64_t> dofs,
                                                   std::span<const Row> rows, std::size_t stride, float* values) {
  if (dofs.size() < 4) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t i = 0; i < dofs.size(); ++i) {
        values[r * stride + i] = tarvensim_core::pipeline::constraints::jacobian::axis_dot(axes, dofs[i], rows[r]);
      }
    }
    return;
  }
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
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Row& c = rows[r];
      const __m128 head = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k0, _mm_set1_ps(c[0])), _mm_mul_ps(k2, _mm_set1_ps(c[2]))),
                                     _mm_add_ps(_mm_mul_ps(k1, _mm_set1_ps(c[1])), _mm_mul_ps(k3, _mm_set1_ps(c[3]))));
      const __m128 tail = _mm_add_ps(_mm_mul_ps(k4, _mm_set1_ps(c[4])), _mm_mul_ps(k5, _mm_set1_ps(c[5])));
      _mm_storeu_ps(values + r * stride + i, _mm_add_ps(head, tail));
    }
  };
  // The last packet ends at the last DOF, rewriting values of the one before it.
  for (std::size_t i = 0; i + 4 < dofs.size(); i += 4) four_at(i);
  four_at(dofs.size() - 4);
}

[[gnu::noinline]] TARVEN_TARGET_AVX2 void dots_wide(std::span<const float> axes, std::span<const std::uint64_t> dofs,
                                                    std::span<const Row> rows, std::size_t stride, float* values) {
  dots_in_packets(axes, dofs, rows, stride, values);
}

/// Read once, as the module loads.
const bool kWide = tarven_utils::has_wide_vectors();

}  // namespace

void chain_row_dots(std::span<const float> axes, std::span<const std::uint64_t> dofs, std::span<const Row> rows,
                    std::size_t stride, float* values) {
  if (kWide) {
    dots_wide(axes, dofs, rows, stride, values);
    return;
  }
  dots_in_packets(axes, dofs, rows, stride, values);
}

}  // namespace tarvensim_collision::low::constraint
