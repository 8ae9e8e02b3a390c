#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"

#include <bit>
#include <cmath>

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

/// The six coefficients of c, one packet each, and the dots of four axes against them.
struct AxisDotPackets {
  explicit AxisDotPackets(const Eigen::Matrix<float, 6, 1>& c)
      : c0(_mm_set1_ps(c[0])),
        c1(_mm_set1_ps(c[1])),
        c2(_mm_set1_ps(c[2])),
        c3(_mm_set1_ps(c[3])),
        c4(_mm_set1_ps(c[4])),
        c5(_mm_set1_ps(c[5])) {}

  /// Lane k: axis(dofs[i + k]) · c, summed as axis_dot sums it.
  [[gnu::always_inline]] __m128 at(std::span<const float> axes, std::span<const std::uint64_t> dofs,
                                   std::size_t i) const {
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
    // Components 4 and 5 of an axis as (a₄, a₅, 0, 0).
    const __m128 ab = _mm_unpacklo_ps(last_two(a), last_two(b));  // (a₄, b₄, a₅, b₅)
    const __m128 de = _mm_unpacklo_ps(last_two(d), last_two(e));  // (d₄, e₄, d₅, e₅)
    const __m128 k4 = _mm_movelh_ps(ab, de);
    const __m128 k5 = _mm_movehl_ps(de, ab);
    const __m128 head = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k0, c0), _mm_mul_ps(k2, c2)),
                                   _mm_add_ps(_mm_mul_ps(k1, c1), _mm_mul_ps(k3, c3)));
    return _mm_add_ps(head, _mm_add_ps(_mm_mul_ps(k4, c4), _mm_mul_ps(k5, c5)));
  }

  static __m128 last_two(const float* axis) { return velkora_math::packet_lanes::load_two(axis + 4); }

  __m128 c0, c1, c2, c3, c4, c5;
};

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
  const AxisDotPackets packets(c);
  // The last packet ends at the last DOF, rewriting values of the one before it.
  for (std::size_t i = 0; i + 4 < dofs.size(); i += 4) _mm_storeu_ps(values + i, packets.at(axes, dofs, i));
  _mm_storeu_ps(values + dofs.size() - 4, packets.at(axes, dofs, dofs.size() - 4));
}

[[gnu::noinline]] TARVEN_TARGET_AVX2 void axis_dots_wide(std::span<const float> axes,
                                                            std::span<const std::uint64_t> dofs,
                                                            const Eigen::Matrix<float, 6, 1>& c, float* values) {
  axis_dots_in_packets(axes, dofs, c, values);
}

/// kept_axis_dots by the dots written first, then the kept entries moved down in place.
std::size_t kept_axis_dots_one_by_one(std::span<const float> axes, std::span<const std::uint64_t> dofs,
                                      const Eigen::Matrix<float, 6, 1>& c, float floor, std::uint64_t* columns,
                                      float* values) {
  axis_dots_in_packets(axes, dofs, c, values);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    if (std::fabs(values[i]) > floor) {
      columns[kept] = dofs[i];
      values[kept] = values[i];
      ++kept;
    }
  }
  return kept;
}

/// The shuffle immediate that moves the lanes of `mask` (bit k: lane k kept) to a packet's
/// front, two bits a lane; the lanes behind them are don't-cares.
constexpr int kept_lanes_order(int mask) {
  int order = 0;
  int kept = 0;
  for (int lane = 0; lane < 4; ++lane) {
    if ((mask >> lane & 1) == 0) continue;
    order |= lane << (2 * kept);
    ++kept;
  }
  return order;
}

/// Stores the lanes of `mask` of a packet of dots and of its four columns at the fronts
/// of `values` and `columns` (each packet stored whole); returns how many.
template <int kMask>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline std::uint32_t store_kept_lanes(__m128 dots, const std::uint64_t* dofs,
                                                                              std::uint64_t* columns, float* values) {
  constexpr int kOrder = kept_lanes_order(kMask);
  _mm_storeu_ps(values, _mm_shuffle_ps(dots, dots, kOrder));
  const __m256i dof_lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dofs));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(columns), _mm256_permute4x64_epi64(dof_lanes, kOrder));
  return static_cast<std::uint32_t>(std::popcount(static_cast<unsigned>(kMask)));
}

/// Stores the kept lanes of the packet of dofs[i … i + 4) among `new_lanes` (a mask) at
/// columns + kept and values + kept; returns how many. One case a mask, each with its
/// own shuffle and count: the jump is predicted as the entry tests' branches were, so
/// that the next store's place does not wait on the dots (a count read off a table of
/// the mask would make every later row's stores wait on them).
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline std::uint32_t keep_packet(__m128 dots, __m128 floor,
                                                                         const std::uint64_t* dofs, int new_lanes,
                                                                         std::uint64_t* columns, float* values) {
  const __m128 magnitudes = _mm_and_ps(dots, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
  // An ordered compare: a NaN lane is never kept.
  switch (_mm_movemask_ps(_mm_cmpgt_ps(magnitudes, floor)) & new_lanes) {
    case 0: return 0;
    case 1: return store_kept_lanes<1>(dots, dofs, columns, values);
    case 2: return store_kept_lanes<2>(dots, dofs, columns, values);
    case 3: return store_kept_lanes<3>(dots, dofs, columns, values);
    case 4: return store_kept_lanes<4>(dots, dofs, columns, values);
    case 5: return store_kept_lanes<5>(dots, dofs, columns, values);
    case 6: return store_kept_lanes<6>(dots, dofs, columns, values);
    case 7: return store_kept_lanes<7>(dots, dofs, columns, values);
    case 8: return store_kept_lanes<8>(dots, dofs, columns, values);
    case 9: return store_kept_lanes<9>(dots, dofs, columns, values);
    case 10: return store_kept_lanes<10>(dots, dofs, columns, values);
    case 11: return store_kept_lanes<11>(dots, dofs, columns, values);
    case 12: return store_kept_lanes<12>(dots, dofs, columns, values);
    case 13: return store_kept_lanes<13>(dots, dofs, columns, values);
    case 14: return store_kept_lanes<14>(dots, dofs, columns, values);
    default: return store_kept_lanes<15>(dots, dofs, columns, values);
  }
}

/// kept_axis_dots from the packets in registers: no dot is stored and read back.
[[gnu::noinline]] TARVEN_TARGET_AVX2 std::size_t kept_axis_dots_wide(std::span<const float> axes,
                                                                        std::span<const std::uint64_t> dofs,
                                                                        const Eigen::Matrix<float, 6, 1>& c,
                                                                        float floor, std::uint64_t* columns,
                                                                        float* values) {
  const std::size_t n = dofs.size();
  if (n < 4) return kept_axis_dots_one_by_one(axes, dofs, c, floor, columns, values);
  const AxisDotPackets packets(c);
  const __m128 least = _mm_set1_ps(floor);
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i + 4 < n; i += 4) {
    kept += keep_packet(packets.at(axes, dofs, i), least, dofs.data() + i, 0xF, columns + kept, values + kept);
  }
  // The last packet ends at the last DOF: its lanes before i were taken above.
  const int new_lanes = (0xF << (i - (n - 4))) & 0xF;
  return kept + keep_packet(packets.at(axes, dofs, n - 4), least, dofs.data() + n - 4, new_lanes, columns + kept,
                            values + kept);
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

std::size_t kept_axis_dots(std::span<const float> axes, std::span<const std::uint64_t> dofs,
                           const Eigen::Matrix<float, 6, 1>& c, float floor, std::uint64_t* columns, float* values) {
  if (kWide) return kept_axis_dots_wide(axes, dofs, c, floor, columns, values);
  return kept_axis_dots_one_by_one(axes, dofs, c, floor, columns, values);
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
