#pragma once

// A 3×3 float matrix held as three 4-float columns (the fourth row is padding), so that
// products and sums run on 4-float packets instead of chains of scalar operations.
//
// Products sum in the order Eigen uses for fixed-size 3×3 products, the first term plus the
// sum of the other two:
//   (P·Q)(i, j) = P(i, 0)·Q(0, j) + (P(i, 1)·Q(1, j) + P(i, 2)·Q(2, j)),
// and likewise P·v. Each packet lane performs exactly the scalar operations of its entry, so
// every result equals the same expression on Eigen::Matrix3f bit for bit (the build does not
// contract products into fused multiply-adds). The products always inline: a call would pass
// each 48-byte operand and result through memory.

#include <cstring>

#include <Eigen/Core>

#include "velkora_math/packet_lanes.hpp"
#include "velkora_math/symmetric_mat3.hpp"

namespace velkora_math {

struct Mat3Columns {
  Eigen::Vector4f col[3];

  /// Read as floats 0–3, 4–7 and 8, the pieces `to_matrix` writes (see packet_lanes.hpp).
  static Mat3Columns of(const Eigen::Matrix3f& m) {
    using namespace packet_lanes;
    const float* d = m.data();
    const Raw p0 = load(d);                      // m00 m10 m20 m01
    const Raw p1 = load(d + 4);                  // m11 m21 m02 m12
    const Raw p2 = of_three(d[8], 0.0f, 0.0f);   // m22 0 0 0
    return from_raw(first_three(p0), first_three(pick<3, 4, 5, 6>(p0, p1)), pick<2, 3, 4, 5>(p1, p2));
  }

  /// mᵀ: column j holds row j of m.
  static Mat3Columns transpose_of(const Eigen::Matrix3f& m) { return of(m).transpose(); }

  /// Read as floats 0–3 and 4–5, the pieces SymmetricMat3's sums write.
  static Mat3Columns of(const SymmetricMat3& s) {
    using namespace packet_lanes;
    static_assert(sizeof(SymmetricMat3) == 6 * sizeof(float));
    // Straight from the object's bytes: a copy into a float array goes through general
    // registers and the stack.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
    Raw p;
    std::memcpy(&p, bytes, sizeof p);                     // xx xy xz yy
    const Raw q = load_two(bytes + 4 * sizeof(float));  // yz zz 0 0
    return from_raw(first_three(p), pick<1, 3, 4, 6>(p, q), pick<2, 4, 5, 6>(p, q));
  }

  /// Written as floats 0–3, 4–7 and 8.
  Eigen::Matrix3f to_matrix() const {
    using namespace packet_lanes;
    const Raw c0 = raw(col[0]), c1 = raw(col[1]), c2 = raw(col[2]);
    const Raw p0 = pick<0, 1, 2, 4>(c0, c1);
    const Raw p1 = pick<1, 2, 4, 5>(c1, c2);
    Eigen::Matrix3f m;
    std::memcpy(m.data(), &p0, sizeof p0);
    std::memcpy(m.data() + 4, &p1, sizeof p1);
    m.data()[8] = c2[2];
    return m;
  }

  /// m += *this entry by entry, on m's floats 0–3, 4–7 and 8 as they lie (the pieces `of`
  /// reads and `to_matrix` writes): m's columns are not formed, only this one's packed.
  void add_to(Eigen::Matrix3f& m) const {
    using namespace packet_lanes;
    const Raw c0 = raw(col[0]), c1 = raw(col[1]), c2 = raw(col[2]);
    float* d = m.data();
    const Raw first = load(d) + pick<0, 1, 2, 4>(c0, c1);       // m00 m10 m20 m01
    const Raw second = load(d + 4) + pick<1, 2, 4, 5>(c1, c2);  // m11 m21 m02 m12
    std::memcpy(d, &first, sizeof first);
    std::memcpy(d + 4, &second, sizeof second);
    d[8] += c2[2];
  }

  /// The upper triangle (the lower one is not read).
  SymmetricMat3 upper() const { return {col[0][0], col[1][0], col[2][0], col[1][1], col[2][1], col[2][2]}; }

  /// s += upper(), entry by entry, read and written as floats 0–3 and 4–5: the pieces
  /// of(SymmetricMat3) reads, so that a read soon after is served from the store buffer
  /// (left to itself, GCC joins neighbouring blocks' sums into stores that such a read
  /// straddles, and the read waits for both to reach the cache).
  void add_upper_to(SymmetricMat3& s) const {
    using namespace packet_lanes;
    static_assert(sizeof(SymmetricMat3) == 6 * sizeof(float));
    const Raw c0 = raw(col[0]), c1 = raw(col[1]), c2 = raw(col[2]);
    const Raw first = pick<0, 1, 4, 3>(pick<0, 4, 1, 5>(c0, c1), c2);  // m00 m01 m02 m11
    const Raw last = pick<1, 2, 3, 3>(c2, c2);                        // m12 m22
    auto* bytes = reinterpret_cast<unsigned char*>(&s);
    const Raw first_sum = load(&s.xx) + first;
    const Raw last_sum = load_two(bytes + 4 * sizeof(float)) + last;
    std::memcpy(bytes, &first_sum, 4 * sizeof(float));
    std::memcpy(bytes + 4 * sizeof(float), &last_sum, 2 * sizeof(float));
  }

  /// The transpose, by lane shuffles (the fourth lanes of the result are 0).
  Mat3Columns transpose() const {
    using namespace packet_lanes;
    const Raw c0 = raw(col[0]), c1 = raw(col[1]), c2 = raw(col[2]);
    const Raw t0 = pick<0, 4, 1, 5>(c0, c1);      // m00 m01 m10 m11
    const Raw t1 = pick<2, 6, 3, 7>(c0, c1);      // m20 m21 · ·
    const Raw t2 = pick<0, 4, 1, 5>(c2, Raw{});   // m02 0 m12 0
    const Raw t3 = pick<2, 6, 3, 7>(c2, Raw{});   // m22 0 · ·
    return from_raw(pick<0, 1, 4, 5>(t0, t2), pick<2, 3, 6, 7>(t0, t2), pick<0, 1, 4, 5>(t1, t3));
  }

  /// Pᵀ·v, lanes 0–2 bit for bit those of transpose() * v (lane i is
  /// P(0, i)·v₀ + (P(1, i)·v₁ + P(2, i)·v₂)): the products of P's columns with v,
  /// transposed and summed, where the product form transposes P and broadcasts v's lanes.
  [[gnu::always_inline]] Eigen::Vector4f transpose_times(const Eigen::Vector4f& v) const {
    using namespace packet_lanes;
    const Raw r = raw(v);
    const Mat3Columns terms = from_raw(raw(col[0]) * r, raw(col[1]) * r, raw(col[2]) * r).transpose();
    return vec(raw(terms.col[0]) + (raw(terms.col[1]) + raw(terms.col[2])));
  }

  static Mat3Columns from_raw(const packet_lanes::Raw& c0, const packet_lanes::Raw& c1, const packet_lanes::Raw& c2) {
    return {{packet_lanes::vec(c0), packet_lanes::vec(c1), packet_lanes::vec(c2)}};
  }

  /// P·v for v = (v₀, v₁, v₂, ·): P.col(0)·v₀ + (P.col(1)·v₁ + P.col(2)·v₂), each vₖ
  /// broadcast from v's packet.
  [[gnu::always_inline]] Eigen::Vector4f operator*(const Eigen::Vector4f& v) const {
    using namespace packet_lanes;
    const Raw r = raw(v);
    return vec(raw(col[0]) * broadcast<0>(r) + (raw(col[1]) * broadcast<1>(r) + raw(col[2]) * broadcast<2>(r)));
  }

  /// Column j is P·q_j, as P·v above: Q's columns are mostly formed in registers, and read
  /// one entry at a time they would go through a general register or the stack.
  [[gnu::always_inline]] friend Mat3Columns operator*(const Mat3Columns& p, const Mat3Columns& q) {
    return {{p * q.col[0], p * q.col[1], p * q.col[2]}};
  }
  friend Mat3Columns operator+(const Mat3Columns& p, const Mat3Columns& q) {
    return {{p.col[0] + q.col[0], p.col[1] + q.col[1], p.col[2] + q.col[2]}};
  }
  friend Mat3Columns operator-(const Mat3Columns& p) { return {{-p.col[0], -p.col[1], -p.col[2]}}; }
};

}  // namespace velkora_math
