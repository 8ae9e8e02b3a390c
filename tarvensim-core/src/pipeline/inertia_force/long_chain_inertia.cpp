#include "pipeline/inertia_force/long_chain_inertia.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include <Eigen/Core>
#include <fmt/core.h>

#include "algorithm/double_quad.hpp"
#include "algorithm/link_tree.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"
#include "velkora_math/double_mat3_entries.hpp"

namespace tarvensim_core::pipeline::inertia_force {

namespace {

using algorithm::impulse_method::solver::common::kLongBlockRows;
using algorithm::link_tree::joint_axes;
using algorithm::link_tree::joint_of;
using algorithm::link_tree::parent_of;
using model::articulation::Articulation;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using velkora_math::spatial::transform::PluckerTransform;
using Matrix6d = Eigen::Matrix<double, 6, 6>;
using Vector6d = Eigen::Matrix<double, 6, 1>;
using Axes = Eigen::Matrix<double, 6, Eigen::Dynamic, Eigen::ColMajor, 6, 6>;
namespace mat3 = velkora_math::double_mat3_entries;

/// A motion transform X = [[E, 0], [B, E]] on motion vectors (ω; v), by its blocks: a
/// joint's X = [[E, 0], [−E [r]×, E]] and every product of such. Its products are formed
/// entry by entry in registers (double_mat3_entries.hpp), with the bits of Eigen's.
struct MotionTransform {
  Eigen::Matrix3d e;
  Eigen::Matrix3d b;

  [[gnu::always_inline]] static MotionTransform of(const PluckerTransform& x) {
    MotionTransform out;
    out.e = x.rotation.cast<double>();
    const Eigen::Vector3d r = x.translation.cast<double>();
    out.b = mat3::product(mat3::Negated{out.e}, mat3::CrossMatrix{r.x(), r.y(), r.z()});
    return out;
  }

  /// this · other = [[E₁E₂, 0], [B₁E₂ + E₁B₂, E₁E₂]].
  [[gnu::always_inline]] MotionTransform then_after(const MotionTransform& other) const {
    MotionTransform out;
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        out.e(i, j) = mat3::product(e, other.e, i, j);
        out.b(i, j) = mat3::product(b, other.e, i, j) + mat3::product(e, other.b, i, j);
      }
    }
    return out;
  }

  /// X⁻¹·(ω; v) = (Eᵀω; Eᵀ(v − B·Eᵀω)), X⁻¹ being [[Eᵀ, 0], [−EᵀBEᵀ, Eᵀ]] for a rotation E
  /// (to its rounding: the axes then carry that rounding, and M = Σ Jᵀ I J its form). Entry by
  /// entry, with the bits of Eigen's products: theirs read E's columns as pairs of doubles,
  /// each pair straddling two of the stores that had just written E.
  [[gnu::always_inline]] Vector6d inverse_times(const Vector6d& m) const {
    const Eigen::Vector3d angular = m.head<3>();
    Eigen::Vector3d turned;  // Eᵀω
    for (int i = 0; i < 3; ++i) turned(i) = mat3::transposed_product(e, angular, i, 0);
    Eigen::Vector3d shifted;  // v − B·Eᵀω
    for (int i = 0; i < 3; ++i) shifted(i) = m(3 + i) - mat3::product(b, turned, i, 0);
    Vector6d out;
    out.head<3>() = turned;
    for (int i = 0; i < 3; ++i) out(3 + i) = mat3::transposed_product(e, shifted, i, 0);
    return out;
  }
};

/// S of a joint, one column a degree of freedom.
Axes axis_columns(velkora_math::spatial::subspace_axes::SubspaceAxesView axes) {
  Axes s(6, static_cast<Eigen::Index>(axes.size()));
  for (std::size_t k = 0; k < axes.size(); ++k) s.col(static_cast<Eigen::Index>(k)) = axes[k].data.cast<double>();
  return s;
}

/// A link whose parent is not in the articulation (the world).
constexpr std::uint64_t kNoParent = std::numeric_limits<std::uint64_t>::max();

/// What the walk reads of one link of a long articulation, in the frame of the world
/// (above the articulation's root): its composite inertia IC_i, its axes S_i, and the first of
/// its degrees of freedom in the block. `to_link` is ⁱX₀, the motion transform from that
/// frame to the link's.
struct ChainLink {
  MotionTransform to_link;
  Matrix6d composite;
  Axes s;
  Eigen::Index dof = 0;
  std::uint64_t parent = kNoParent;  // the parent's index in the walk's links
};

/// What the column walk reads of a link: its row in the block, its parent, whether its joint
/// has one degree of freedom, and the first link of its run: links [bottom, i] of one degree of
/// freedom each, each the parent of the next and its row the next one, whose entries of a
/// column the walk forms as one array (a run of one link otherwise).
struct WalkAxis {
  Eigen::Index dof = 0;
  std::uint64_t parent = kNoParent;
  std::uint64_t run_bottom = 0;
  bool single = false;
};

/// Four doubles: one AVX2 register, or two SSE2 ones in the baseline kernel.
using Packet = algorithm::DoubleQuad;
constexpr std::uint64_t kLanes = 4;

/// column[k] = Σ_e f[e]·s[e·stride + k] (e = 0 … 5 in turn, the sum from +0) for k < count:
/// the entries S⁰ⱼᵀ·F of a run of links of one axis each, `s` holding the axes one component
/// a line. Four entries to a step, the rest one by one, each by the same operations, so both
/// kernels give the same bits. f is read from a copy of its own: through the reference, each
/// packet would reload its entries after the store before it, which may alias them.
[[gnu::always_inline]] inline void run_column(double* column, const double* s, std::uint64_t stride,
                                              std::uint64_t count, const std::array<double, 6>& f) {
  const std::array<double, 6> weight = f;
  std::uint64_t k = 0;
  for (; k + kLanes <= count; k += kLanes) {
    Packet sum{};
    for (std::size_t e = 0; e < 6; ++e) {
      Packet a;
      std::memcpy(&a, s + e * stride + k, sizeof a);
      sum += a * weight[e];
    }
    std::memcpy(column + k, &sum, sizeof sum);
  }
  for (; k < count; ++k) {
    double sum = 0.0;
    for (std::size_t e = 0; e < 6; ++e) sum += s[e * stride + k] * f[e];
    column[k] = sum;
  }
}

void run_column_baseline(double* column, const double* s, std::uint64_t stride, std::uint64_t count,
                         const std::array<double, 6>& f) {
  run_column(column, s, stride, count, f);
}

TARVEN_TARGET_AVX2 void run_column_wide(double* column, const double* s, std::uint64_t stride,
                                        std::uint64_t count, const std::array<double, 6>& f) {
  run_column(column, s, stride, count, f);
}

/// Four links' values of one entry, lane l the l-th link's. The packet is wrapped so that the
/// entry helpers return it by value in the baseline form too, where a bare AVX vector returned
/// would take another calling convention.
struct Lanes {
  Packet v;

  [[gnu::always_inline]] friend Lanes operator*(const Lanes& a, const Lanes& b) { return {a.v * b.v}; }
  [[gnu::always_inline]] friend Lanes operator+(const Lanes& a, const Lanes& b) { return {a.v + b.v}; }
  [[gnu::always_inline]] friend Lanes operator-(const Lanes& a, const Lanes& b) { return {a.v - b.v}; }
  [[gnu::always_inline]] Lanes operator-() const { return {-v}; }
};

/// A 3 × 3 matrix of four links' entries: a factor of double_mat3_entries.
struct LaneMat3 {
  Lanes v[3][3];

  [[gnu::always_inline]] Lanes& operator()(int i, int j) { return v[i][j]; }
  [[gnu::always_inline]] const Lanes& operator()(int i, int j) const { return v[i][j]; }
};

/// Xᵀ·I·X of the inertia I = [[J, [h]×], [−[h]×, m·1]] about the link frame's origin:
///   IX = [[JE + [h]×B, [h]×E], [−[h]×E + mB, mE]],
///   XᵀIX = [[Eᵀ(JE + [h]×B) + Bᵀ(mB − [h]×E), Eᵀ[h]×E + mBᵀE], [its transpose, m·EᵀE]],
/// the lower-left block the transpose of the upper-right one. EᵀE is kept rather than taken
/// as 1 (E, from single precision, is orthonormal to its rounding only), so that each link's
/// inertia is congruent to its own and M = Σ Jᵀ I J stays positive definite. Four links at
/// once, a link a lane; `put(r, c, value)` takes each entry, each lane summed as Eigen's
/// products of these blocks sum it.
template <class Put>
[[gnu::always_inline]] inline void congruent_entries(const LaneMat3& j, const mat3::CrossMatrix<Lanes>& h,
                                                     const Lanes& mass, const LaneMat3& e, const LaneMat3& b,
                                                     Put&& put) {
  LaneMat3 he;           // [h]×E
  LaneMat3 moment_part;  // JE + [h]×B
  LaneMat3 force_part;   // mB − [h]×E
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) he(r, c) = mat3::product(h, e, r, c);
  }
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      moment_part(r, c) = mat3::product(j, e, r, c) + mat3::product(h, b, r, c);
      force_part(r, c) = mass * b(r, c) - he(r, c);
    }
  }
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      put(r, c, mat3::transposed_product(e, moment_part, r, c) + mat3::transposed_product(b, force_part, r, c));
      const Lanes upper_right =
          mat3::transposed_product(e, he, r, c) + mat3::scaled_transposed_product(mass, b, e, r, c);
      put(r, c + 3, upper_right);
      put(c + 3, r, upper_right);
      put(r + 3, c + 3, mat3::scaled_transposed_product(mass, e, e, r, c));
    }
  }
}

/// IC_i ← I⁰ᵢ = ⁱX₀ᵀ Iᵢ ⁱX₀ (congruent_entries) for the walk's links [0, count), `first` the
/// articulation's first link, four links at a time; past the last link, the lanes repeat it
/// and are not kept.
[[gnu::always_inline]] inline void congruent_composites(const model::link::LinkInertias& inertias, std::uint64_t first,
                                                        std::vector<ChainLink>& links, std::uint64_t count) {
  for (std::uint64_t q = 0; q < count; q += kLanes) {
    const std::uint64_t kept = std::min(kLanes, count - q);
    LaneMat3 j;
    LaneMat3 e;
    LaneMat3 b;
    mat3::CrossMatrix<Lanes> h{};
    Lanes mass{};
    for (std::uint64_t l = 0; l < kLanes; ++l) {
      const std::uint64_t link = q + std::min(l, kept - 1);
      const RigidBodyInertia& inertia = inertias.inertias[first + link];
      const Eigen::Matrix3d rotational = inertia.inertia.to_matrix().cast<double>();
      const MotionTransform& x = links[link].to_link;
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
          j(r, c).v[l] = rotational(r, c);
          e(r, c).v[l] = x.e(r, c);
          b(r, c).v[l] = x.b(r, c);
        }
      }
      h.x.v[l] = static_cast<double>(inertia.first_moment.x());
      h.y.v[l] = static_cast<double>(inertia.first_moment.y());
      h.z.v[l] = static_cast<double>(inertia.first_moment.z());
      mass.v[l] = static_cast<double>(inertia.mass);
    }
    // Column-major, as Matrix6d holds them: entry (r, c) at 6c + r, 36 in all.
    Packet entries[36];
    congruent_entries(j, h, mass, e, b, [&entries](int r, int c, const Lanes& value) { entries[6 * c + r] = value.v; });
    // Four entries of the four links a tile, transposed into four entries of each link, each
    // stored whole by its own statement, so that each stays one packet from the transpose
    // to its store.
    for (std::size_t k = 0; k < 36; k += kLanes) {
      const Packet tile[4] = {entries[k], entries[k + 1], entries[k + 2], entries[k + 3]};
      Packet by_link[4];
      algorithm::transpose_quads(tile, by_link);
      std::memcpy(links[q].composite.data() + k, &by_link[0], sizeof(Packet));
      if (kept > 1) std::memcpy(links[q + 1].composite.data() + k, &by_link[1], sizeof(Packet));
      if (kept > 2) std::memcpy(links[q + 2].composite.data() + k, &by_link[2], sizeof(Packet));
      if (kept > 3) std::memcpy(links[q + 3].composite.data() + k, &by_link[3], sizeof(Packet));
    }
  }
}

/// Four floats: q's doubles rounded, as static_cast<float> rounds each.
using FloatQuad = float __attribute__((vector_size(16)));

/// The four doubles of q rounded into to[0 … 4).
[[gnu::always_inline]] inline void store_rounded(float* to, const Packet& q) {
  const FloatQuad rounded = __builtin_convertvector(q, FloatQuad);
  std::memcpy(to, &rounded, sizeof rounded);
}

/// m(r, c) = m(c, r) for c < r ≤ c + 3 … of the tile of rows [r0, r0 + 4) and columns
/// [c0, c0 + 4) below the diagonal of the column-major n × n `m`: the four columns r0 … r0 + 3
/// above it, each four values down, transposed in registers, so that both the reads and the
/// writes are four values down a column; both tiles are rounded into the same places of
/// `single` while in registers. Each column is loaded and stored whole by its own statement,
/// so that each stays one packet from its load to its store.
[[gnu::always_inline]] inline void mirror_tile(double* m, float* single, std::uint64_t n, std::uint64_t r0,
                                               std::uint64_t c0) {
  const std::uint64_t upper = r0 * n + c0;
  const std::uint64_t lower = c0 * n + r0;
  Packet a[4];
  std::memcpy(&a[0], m + upper, sizeof a[0]);
  std::memcpy(&a[1], m + upper + n, sizeof a[1]);
  std::memcpy(&a[2], m + upper + 2 * n, sizeof a[2]);
  std::memcpy(&a[3], m + upper + 3 * n, sizeof a[3]);
  Packet out[4];
  algorithm::transpose_quads(a, out);
  std::memcpy(m + lower, &out[0], sizeof out[0]);
  std::memcpy(m + lower + n, &out[1], sizeof out[1]);
  std::memcpy(m + lower + 2 * n, &out[2], sizeof out[2]);
  std::memcpy(m + lower + 3 * n, &out[3], sizeof out[3]);
  store_rounded(single + upper, a[0]);
  store_rounded(single + upper + n, a[1]);
  store_rounded(single + upper + 2 * n, a[2]);
  store_rounded(single + upper + 3 * n, a[3]);
  store_rounded(single + lower, out[0]);
  store_rounded(single + lower + n, out[1]);
  store_rounded(single + lower + 2 * n, out[2]);
  store_rounded(single + lower + 3 * n, out[3]);
}

/// Two doubles, one SSE2 register, and their two floats.
using Pair = double __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));

/// mirror_tile for the tile of rows [r0, r0 + 2) and columns [c0, c0 + 2), in pairs: the
/// baseline kernel's, where GCC takes the shuffles of a packet of four through the stack.
[[gnu::always_inline]] inline void mirror_pair_tile(double* m, float* single, std::uint64_t n, std::uint64_t r0,
                                                    std::uint64_t c0) {
  using Order = std::int64_t __attribute__((vector_size(16)));
  const std::uint64_t upper = r0 * n + c0;
  const std::uint64_t lower = c0 * n + r0;
  Pair a0, a1;
  std::memcpy(&a0, m + upper, sizeof a0);
  std::memcpy(&a1, m + upper + n, sizeof a1);
  const Pair out0 = __builtin_shuffle(a0, a1, Order{0, 2});
  const Pair out1 = __builtin_shuffle(a0, a1, Order{1, 3});
  std::memcpy(m + lower, &out0, sizeof out0);
  std::memcpy(m + lower + n, &out1, sizeof out1);
  const FloatPair rounded[4] = {__builtin_convertvector(a0, FloatPair), __builtin_convertvector(a1, FloatPair),
                                __builtin_convertvector(out0, FloatPair), __builtin_convertvector(out1, FloatPair)};
  std::memcpy(single + upper, &rounded[0], sizeof rounded[0]);
  std::memcpy(single + upper + n, &rounded[1], sizeof rounded[1]);
  std::memcpy(single + lower, &rounded[2], sizeof rounded[2]);
  std::memcpy(single + lower + n, &rounded[3], sizeof rounded[3]);
}

/// M's strict lower triangle ← the mirror of its strict upper one, and `single` ← M rounded,
/// in one pass: the tiles of T rows and T columns wholly below the diagonal (T = 4, or 2 in
/// the baseline kernel) transposed whole, the rest one value at a time.
template <std::uint64_t T>
[[gnu::always_inline]] inline void mirror_and_round(double* m, float* single, std::uint64_t n) {
  static_assert(T == 2 || T == 4);
  const std::uint64_t whole = n - n % T;
  for (std::uint64_t c0 = 0; c0 < whole; c0 += T) {
    for (std::uint64_t r0 = c0 + T; r0 < whole; r0 += T) {
      if constexpr (T == 4) {
        mirror_tile(m, single, n, r0, c0);
      } else {
        mirror_pair_tile(m, single, n, r0, c0);
      }
    }
  }
  // The tiles on the diagonal, and the rows past the last whole tile.
  const auto mirror_entry = [m, single, n](std::uint64_t r, std::uint64_t c) {
    m[c * n + r] = m[r * n + c];
    single[c * n + r] = single[r * n + c] = static_cast<float>(m[r * n + c]);
  };
  for (std::uint64_t c = 0; c < n; ++c) {
    single[c * n + c] = static_cast<float>(m[c * n + c]);
    const std::uint64_t tile_end = std::min(whole, c - c % T + T);
    for (std::uint64_t r = c + 1; r < std::max(tile_end, c + 1); ++r) mirror_entry(r, c);
    for (std::uint64_t r = std::max(whole, c + 1); r < n; ++r) mirror_entry(r, c);
  }
}

void mirror_and_round_baseline(double* m, float* single, std::uint64_t n) { mirror_and_round<2>(m, single, n); }

TARVEN_TARGET_AVX2 void mirror_and_round_wide(double* m, float* single, std::uint64_t n) {
  mirror_and_round<4>(m, single, n);
}

/// The composite-rigid-body algorithm over one articulation (Featherstone, RBDA §6.2), in
/// double precision and in one frame for every link (the world's), into its column-major
/// block; `links`, `axes` and `run_axes` (6 values a link) are scratch for its links. With ⁱX₀ = Xᵢ·ᵖX₀ (p the parent), each link's
/// inertia and axes in that frame are I⁰ᵢ = ⁱX₀ᵀ Iᵢ ⁱX₀ and S⁰ᵢ = ⁰Xᵢ Sᵢ; then
///   IC_p += IC_i;   F = IC_i S⁰ᵢ;   M[d_j, d_i] = S⁰ⱼᵀ F for i and each ancestor j,
/// a force in one frame being the same force all the way up. The walk writes M[d_j, d_i]
/// down column d_i, the entries on and above the diagonal; the caller mirrors them below it.
/// Compiled twice, for the baseline and for AVX2, whose three-operand forms need fewer
/// instructions for the same operations.
[[gnu::always_inline]] inline void articulation_inertia(const model::scene::LowPhyScene& scene,
                                                        const model::link::LinkInertias& inertias,
                                                        std::span<const PluckerTransform> parent_transforms,
                                                        const Articulation& a, std::span<double> block,
                                                        std::vector<ChainLink>& links, std::vector<WalkAxis>& axes,
                                                        std::vector<double>& run_axes) {
  const std::uint64_t start = a.link_start;
  const std::uint64_t end = start + a.link_count;
  // S⁰ of the single-axis links, component e of link q at e·stride + q.
  const std::uint64_t stride = a.link_count;
  double* const soa = run_axes.data();
  const auto column_of_run = tarven_utils::has_wide_vectors() ? run_column_wide : run_column_baseline;
  const auto n = static_cast<Eigen::Index>(a.dof_count);
  Eigen::Map<Eigen::MatrixXd> m(block.data(), n, n);
  for (std::uint64_t i = start; i < end; ++i) {
    ChainLink& link = links[i - start];
    const auto& joint = joint_of(scene, i);
    const Axes s = axis_columns(joint_axes(scene, joint));
    const std::uint64_t d = joint.dof_vel_start - a.dof_start;
    if (joint.dof_vel_start < a.dof_start || d + static_cast<std::uint64_t>(s.cols()) > a.dof_count) {
      tarven_utils::fault("Matrix index out of bounds.");
    }
    link.dof = static_cast<Eigen::Index>(d);
    const std::uint64_t p = parent_of(scene, i);
    if (p != 0 && (p < start || p >= i)) tarven_utils::fault("Matrix index out of bounds.");
    link.parent = p == 0 ? kNoParent : p - start;
    // Then every ancestor's degrees of freedom come before the link's: the walk writes above
    // the diagonal only.
    if (p != 0 && links[link.parent].dof + links[link.parent].s.cols() > link.dof) {
      tarven_utils::fault("a parent's degrees of freedom must come before its child's");
    }
    const MotionTransform x = MotionTransform::of(parent_transforms[i]);
    link.to_link = p == 0 ? x : x.then_after(links[link.parent].to_link);
    link.s.resize(6, s.cols());
    for (Eigen::Index c = 0; c < s.cols(); ++c) link.s.col(c) = link.to_link.inverse_times(s.col(c));
    const std::uint64_t here = i - start;
    WalkAxis& axis = axes[here];
    axis.dof = link.dof;
    axis.parent = link.parent;
    axis.single = s.cols() == 1;
    const bool extends_run = axis.single && link.parent != kNoParent && link.parent + 1 == here &&
                             axes[link.parent].single && axes[link.parent].dof + 1 == link.dof;
    axis.run_bottom = extends_run ? axes[link.parent].run_bottom : here;
    if (axis.single) {
      for (Eigen::Index e = 0; e < 6; ++e) soa[static_cast<std::uint64_t>(e) * stride + here] = link.s(e, 0);
    }
  }
  congruent_composites(inertias, start, links, a.link_count);
  // One run of single-axis links (a chain, its rows in order): the walk writes every entry
  // on and above the diagonal. Otherwise the entries between branches stay 0.
  const bool one_run = a.link_count == a.dof_count && a.link_count > 0 && axes[a.link_count - 1].run_bottom == 0;
  if (!one_run) m.setZero();
  for (std::uint64_t i = end; i-- > start;) {
    const ChainLink& link = links[i - start];
    if (link.parent != kNoParent) links[link.parent].composite += link.composite;
    const Eigen::Index k = link.s.cols();
    if (k == 1) {
      // One degree of freedom: F one force, each entry one product of 6.
      const Vector6d s = link.s.col(0);
      const Vector6d f = link.composite * s;
      double* const column = m.col(link.dof).data();
      column[link.dof] = s.dot(f);
      const std::array<double, 6> force{f[0], f[1], f[2], f[3], f[4], f[5]};
      for (std::uint64_t j = link.parent; j != kNoParent;) {
        const std::uint64_t bottom = axes[j].run_bottom;
        if (axes[j].single) {
          column_of_run(column + axes[bottom].dof, soa + bottom, stride, j - bottom + 1, force);
        } else {
          m.block(axes[j].dof, link.dof, links[j].s.cols(), 1) = links[j].s.transpose() * f;
        }
        j = axes[bottom].parent;
      }
      continue;
    }
    const Axes f = link.composite * link.s;
    m.block(link.dof, link.dof, k, k) = link.s.transpose() * f;
    for (std::uint64_t j = link.parent; j != kNoParent; j = links[j].parent) {
      const ChainLink& up = links[j];
      m.block(up.dof, link.dof, up.s.cols(), k) = up.s.transpose() * f;
    }
  }
}

void articulation_inertia_baseline(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                   std::span<const PluckerTransform> parent_transforms, const Articulation& a,
                                   std::span<double> block, std::vector<ChainLink>& links,
                                   std::vector<WalkAxis>& axes, std::vector<double>& run_axes) {
  articulation_inertia(scene, inertias, parent_transforms, a, block, links, axes, run_axes);
}

TARVEN_TARGET_AVX2 void articulation_inertia_wide(const model::scene::LowPhyScene& scene,
                                                  const model::link::LinkInertias& inertias,
                                                  std::span<const PluckerTransform> parent_transforms,
                                                  const Articulation& a, std::span<double> block,
                                                  std::vector<ChainLink>& links, std::vector<WalkAxis>& axes,
                                                  std::vector<double>& run_axes) {
  articulation_inertia(scene, inertias, parent_transforms, a, block, links, axes, run_axes);
}

/// M[d, d] += the armature of each joint of the articulation.
void add_armatures(const model::scene::LowPhyScene& scene, const model::joint::JointArmatures& armatures,
                   const Articulation& a, std::span<double> block) {
  for (std::uint64_t k = 0; k < a.joint_count; ++k) {
    const std::uint64_t joint_index = a.joint_start + k;
    if (joint_index >= armatures.armatures.size() || joint_index >= scene.joints.size()) {
      tarven_utils::fault(fmt::format("joint {} has no armature ({} armatures, {} joints)", joint_index,
                                      armatures.armatures.size(), scene.joints.size()));
    }
    const auto& joint = scene.joints[joint_index];
    const std::uint64_t d = joint.dof_vel_start - a.dof_start;
    for (std::uint64_t e = 0; e < joint.vel_count(); ++e) {
      block[(d + e) * (a.dof_count + 1)] += static_cast<double>(armatures.armatures[joint_index]);
    }
  }
}

}  // namespace

bool has_long_chain(const model::scene::LowPhyScene& scene) {
  return std::ranges::any_of(scene.articulations.articulations,
                             [](const Articulation& a) { return a.dof_count >= kLongBlockRows; });
}

void long_chain_inertia(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                        const model::joint::JointArmatures& armatures,
                        std::span<const PluckerTransform> parent_transforms, std::span<float> mass_matrix,
                        std::span<double> target, tarven_utils::mem::object::ObjectPoolsCell& pools) {
  if (target.size() != mass_matrix.size()) tarven_utils::fault("Matrix slicing out of bounds.");
  algorithm::link_tree::require_entries("LinkInertias", inertias.inertias.size(), scene.links.size());
  algorithm::link_tree::require_entries("LinkKinematics.parent_transforms", parent_transforms.size(),
                                        scene.links.size());
  std::uint64_t most_links = 0;
  for (const Articulation& a : scene.articulations.articulations) most_links = std::max(most_links, a.link_count);
  using tarven_utils::mem::object::ObjectPools;
  auto links = ObjectPools::take_for_overwrite<std::vector<ChainLink>>(pools, most_links);
  auto axes = ObjectPools::take_for_overwrite<std::vector<WalkAxis>>(pools, most_links);
  auto run_axes = ObjectPools::take_storage<std::vector<double>>(pools, 6 * most_links);
  for (const Articulation& a : scene.articulations.articulations) {
    const std::uint64_t size = a.dof_count * a.dof_count;
    const std::span<double> block = algorithm::link_tree::checked_block(target, a.mass_matrix_offset, size);
    if (a.dof_count < kLongBlockRows) {
      const std::span<const float> single =
          algorithm::link_tree::checked_block(mass_matrix, a.mass_matrix_offset, size);
      std::copy(single.begin(), single.end(), block.begin());
      continue;
    }
    algorithm::link_tree::require_entries("the link list", scene.links.size(), a.link_start + a.link_count);
    (tarven_utils::has_wide_vectors() ? articulation_inertia_wide : articulation_inertia_baseline)(
        scene, inertias, parent_transforms, a, block, *links, *axes, *run_axes);
    // The armatures lie on the diagonal, which the mirror leaves as it is.
    add_armatures(scene, armatures, a, block);
    const std::span<float> single = algorithm::link_tree::checked_block(mass_matrix, a.mass_matrix_offset, size);
    (tarven_utils::has_wide_vectors() ? mirror_and_round_wide : mirror_and_round_baseline)(block.data(), single.data(),
                                                                                            a.dof_count);
  }
}

}  // namespace tarvensim_core::pipeline::inertia_force
