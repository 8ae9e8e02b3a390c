/*
 * Checks that the packet versions of the spatial operations give the same bits as plain Eigen
 * expressions: cross products, force and motion transforms, composition, congruent sums and
 * inertia times axes. Each test draws operands from Values, runs the packet code, and writes out
 * the Eigen form in the order of operations that the packet code has to keep. Where a function on
 * ordinary vectors or transforms exists beside the packet one, the two are also compared with each
 * other. The operands are arbitrary numbers rather than physical ones, so the checks concern
 * arithmetic, not mechanics.
 */
#include "velkora_math/spatial/spatial_vec.hpp"

#include <cmath>
#include <cstring>
#include <random>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "velkora_math/cross_matrix.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace spatial_packets_test {

namespace {

using velkora_math::cross_matrix;
using velkora_math::SymmetricMat3;
using velkora_math::spatial::spatial_inertia::ArticulatedBodyInertia;
using velkora_math::spatial::spatial_vec::cross_packets;
using velkora_math::spatial::spatial_vec::Force;
using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::ordered_dot;
using velkora_math::spatial::spatial_vec::packet_of;
using velkora_math::spatial::spatial_vec::SpatialPackets;
using velkora_math::spatial::spatial_vec::SpatialVector;
using velkora_math::spatial::transform::PluckerTransform;
using velkora_math::spatial::transform::TransformPackets;
using velkora_math::spatial::transform::TransposedTransform;

// Both arguments must have one type with data() and size(), so Eigen expressions are evaluated
// into a matrix or vector before the call. Bytes are compared, so 0.0 and −0.0 count as different.
template <class M>
bool same_bits(const M& a, const M& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * static_cast<std::size_t>(a.size())) == 0;
}

// SymmetricMat3 is compared as a whole object; overload resolution prefers this non-template
// function to the one above.
bool same_bits(const SymmetricMat3& a, const SymmetricMat3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares lanes 0 to 2 and leaves the fourth out. The Vector3f parameter also evaluates an
// expression passed to it.
bool same_bits3(const Eigen::Vector4f& packet, const Eigen::Vector3f& v) {
  return std::memcmp(packet.data(), v.data(), sizeof(float) * 3) == 0;
}

/// Values of mixed sign and magnitude, and exact zeros of either sign (a share of
/// `zero_percent`), so that a different order of operations, or a lost sign of zero,
/// shows in the bits.
class Values {
public:
  explicit Values(int zero_percent) : zero_percent_(zero_percent) {}

  float next() {
    // With zero_percent 20, kinds 0 to 19 give zeros: the ten even ones 0.0, the ten odd ones
    // −0.0. The other 80 give an ordinary value.
    const int kind = std::uniform_int_distribution<int>(0, 99)(rng_);
    if (kind < zero_percent_) return kind % 2 == 0 ? 0.0f : -0.0f;
    return std::ldexp(std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng_),
                      std::uniform_int_distribution<int>(-6, 6)(rng_));
  }
  Eigen::Vector3f vector3() { return {next(), next(), next()}; }
  Eigen::Matrix3f matrix3() {
    Eigen::Matrix3f m;
    for (float& x : m.reshaped()) x = next();
    return m;
  }
  template <class Kind>
  SpatialVector<Kind> spatial() {
    return SpatialVector<Kind>::from_parts(vector3(), vector3());
  }
  // The numbers in braces are drawn from left to right, so the entries fill in storage order.
  SymmetricMat3 symmetric() { return {next(), next(), next(), next(), next(), next()}; }

private:
  int zero_percent_;
  // Each Values starts from the same seed, so a test's numbers do not depend on which tests ran
  // before it.
  std::mt19937 rng_{17};
};

TEST(SpatialPackets, RoundTripWithZeroFourthLanes) {
  Values values(20);
  for (int trial = 0; trial < 200; ++trial) {
    const SpatialVector<Force> f = values.spatial<Force>();
    const SpatialPackets<Force> p = SpatialPackets<Force>::of(f);
    ASSERT_TRUE(same_bits(p.to_vector().data, f.data));
    EXPECT_EQ(p.angular[3], 0.0f);
    EXPECT_EQ(p.linear[3], 0.0f);
    ASSERT_TRUE(same_bits3(p.angular, f.angular()));
    ASSERT_TRUE(same_bits3(p.linear, f.linear()));
  }
}

TEST(SpatialPackets, OperationsHaveTheBitsOfTheirEigenForms) {
  Values values(30);
  for (int trial = 0; trial < 2000; ++trial) {
    const Eigen::Vector3f a = values.vector3(), b = values.vector3();
    ASSERT_TRUE(same_bits3(cross_packets(packet_of(a), packet_of(b)), a.cross(b))) << "trial " << trial;

    // Xᵀ f as Eigen forms it: f' = Eᵀ f, n' = Eᵀ n + r × f'.
    const PluckerTransform x{values.matrix3(), values.vector3()};
    const SpatialVector<Force> f = values.spatial<Force>();
    // The linear part comes first because the angular part uses the already rotated force in r ×
    // f'.
    const Eigen::Vector3f lin = x.rotation.transpose() * f.linear();
    const Eigen::Vector3f ang = x.rotation.transpose() * f.angular() + x.translation.cross(lin);
    const SpatialPackets<Force> carried = TransposedTransform(x).force(SpatialPackets<Force>::of(f));
    ASSERT_TRUE(same_bits3(carried.linear, lin)) << "trial " << trial;
    ASSERT_TRUE(same_bits3(carried.angular, ang)) << "trial " << trial;
    ASSERT_TRUE(same_bits(x.transpose_transform_force(f).data, carried.to_vector().data));

    // The axis power summed in row order from 0.
    const SpatialVector<Motion> m = values.spatial<Motion>();
    // The starting 0 matters for signs: if all six products are −0.0, 0.0 + −0.0 gives 0.0, while
    // a sum begun with the first product would end at −0.0.
    float sum = 0.0f;
    for (std::size_t k = 0; k < 6; ++k) sum += m[k] * f[k];
    const float dot = ordered_dot(m, SpatialPackets<Force>::of(f));
    ASSERT_EQ(std::memcmp(&dot, &sum, sizeof sum), 0) << "trial " << trial;
    // The overload on two plain vectors must add in the same order as the one that takes packets.
    const float dot_of_floats = ordered_dot(m, f);
    ASSERT_EQ(std::memcmp(&dot_of_floats, &sum, sizeof sum), 0) << "trial " << trial;
  }
}

TEST(TransformPackets, CompositionAndMotionHaveTheBitsOfTheirEigenForms) {
  Values values(30);
  for (int trial = 0; trial < 2000; ++trial) {
    // The rotation parts are random matrices, not orthogonal ones. Composition and motion need no
    // inverse, so their formulas can be compared for any entries.
    const PluckerTransform a{values.matrix3(), values.vector3()}, b{values.matrix3(), values.vector3()};
    const TransformPackets pa = TransformPackets::of(a), pb = TransformPackets::of(b);

    // First b, then a: E = E_a E_b, r = r_b + E_bᵀ r_a.
    PluckerTransform composed;
    (pa * pb).write_to(composed);
    ASSERT_TRUE(same_bits(composed.rotation, Eigen::Matrix3f(a.rotation * b.rotation))) << "trial " << trial;
    const Eigen::Vector3f r = b.translation + b.rotation.transpose() * a.translation;
    ASSERT_TRUE(same_bits(composed.translation, r)) << "trial " << trial;
    // The operator on plain transforms has to agree with the packet composition, not just
    // approximate it.
    const PluckerTransform product = a * b;
    ASSERT_TRUE(same_bits(product.rotation, composed.rotation) && same_bits(product.translation, composed.translation));

    // X m: ω' = E ω, v' = E (v − r × ω).
    const SpatialVector<Motion> m = values.spatial<Motion>();
    const SpatialPackets<Motion> moved = pa.transform_motion(SpatialPackets<Motion>::of(m));
    ASSERT_TRUE(same_bits3(moved.angular, a.rotation * m.angular())) << "trial " << trial;
    // The order is cross product, subtraction, then rotation. Expanding it to E·v − E·(r × ω)
    // would be equal in algebra but could round differently.
    ASSERT_TRUE(same_bits3(moved.linear, a.rotation * (m.linear() - a.translation.cross(m.angular()))))
        << "trial " << trial;
    ASSERT_TRUE(same_bits(a.transform_motion(m).data, moved.to_vector().data));

    // Written and read back unchanged.
    PluckerTransform copy;
    pa.write_to(copy);
    ASSERT_TRUE(same_bits(copy.rotation, a.rotation) && same_bits(copy.translation, a.translation));
  }
}

/// this += Xᵀ source X as Eigen forms it on Matrix3f, B = −cross_matrix(E r) E.
ArticulatedBodyInertia congruent_by_eigen(ArticulatedBodyInertia target, const PluckerTransform& x,
                                          const ArticulatedBodyInertia& source) {
  // With X = [[E, 0], [B, E]] and source [[A, C], [Cᵀ, L]], the names read: e is E, b is B, and
  // a_s, c_s and l_s are the source's blocks.
  const Eigen::Matrix3f e = x.rotation, et = e.transpose();
  // For a true rotation this equals −E·[r]×, but not for the random matrices used here: with E =
  // 2·1 it gives −4·[r]×, the other form −2·[r]×. The two forms are therefore not interchangeable
  // in this test.
  const Eigen::Matrix3f b = -cross_matrix(x.rotation * x.translation) * x.rotation, bt = b.transpose();
  const Eigen::Matrix3f a_s = source.angular_block.to_matrix(), l_s = source.linear_block.to_matrix();
  const Eigen::Matrix3f c_s = source.coupling_block, c_s_t = c_s.transpose();
  // Eᵀ·C and Bᵀ·L are formed once and reused below, which also fixes the grouping as (Eᵀ·C)·B and
  // (Bᵀ·L)·B.
  const Eigen::Matrix3f et_c_s = et * c_s, bt_l_s = bt * l_s;
  // The four terms are added from left to right; another order may change the last bits.
  const Eigen::Matrix3f upper_left = et * a_s * e + et_c_s * b + bt * c_s_t * e + bt_l_s * b;
  const Eigen::Matrix3f upper_right = et_c_s * e + bt_l_s * e;
  const Eigen::Matrix3f lower_right = et * l_s * e;
  // Rounding can leave upper_left slightly unsymmetric, so it matters that from_matrix takes the
  // upper triangle. The coupling block is added in full, and the lower-left block is its transpose
  // and needs no sum.
  target.angular_block += SymmetricMat3::from_matrix(upper_left);
  target.coupling_block += upper_right;
  target.linear_block += SymmetricMat3::from_matrix(lower_right);
  return target;
}

TEST(ArticulatedBodyInertiaPackets, AddCongruentAndMulAxesHaveTheBitsOfTheirEigenForms) {
  Values values(50);
  for (int trial = 0; trial < 2000; ++trial) {
    ArticulatedBodyInertia target{values.symmetric(), values.symmetric(), values.matrix3()};
    const ArticulatedBodyInertia source{values.symmetric(), values.symmetric(), values.matrix3()};
    const PluckerTransform x{values.matrix3(), values.vector3()};
    // Computed before add_congruent changes target; the function works on its own copy.
    const ArticulatedBodyInertia expected = congruent_by_eigen(target, x, source);
    target.add_congruent(x, source);
    ASSERT_TRUE(same_bits(target.angular_block, expected.angular_block)) << "trial " << trial;
    ASSERT_TRUE(same_bits(target.linear_block, expected.linear_block)) << "trial " << trial;
    ASSERT_TRUE(same_bits(target.coupling_block, expected.coupling_block)) << "trial " << trial;

    velkora_math::spatial::spatial_inertia::RigidBodyInertia body{values.symmetric(), values.next(), values.vector3()};
    const ArticulatedBodyInertia from_body = ArticulatedBodyInertia::from_rigid_body(body);
    const float m = body.mass;
    ASSERT_TRUE(same_bits(from_body.angular_block, body.inertia));
    // The mass sits in slots 0, 3 and 5, the diagonal. The other slots must be 0.0 and not −0.0,
    // even for a negative or zero mass.
    ASSERT_TRUE(same_bits(from_body.linear_block, SymmetricMat3{m, 0.0f, 0.0f, m, 0.0f, m}));
    ASSERT_TRUE(same_bits(from_body.coupling_block, cross_matrix(body.first_moment))) << "trial " << trial;

    const SpatialVector<Motion> axes[2] = {values.spatial<Motion>(), values.spatial<Motion>()};
    const auto columns = source.mul_axes_in_packets(axes);
    for (std::size_t j = 0; j < 2; ++j) {
      const Eigen::Vector3f w = axes[j].angular(), v = axes[j].linear();
      const Eigen::Matrix3f c = source.coupling_block;
      // Row by row from [[A, C], [Cᵀ, L]]: the angular part is A·ω + C·v and the linear part Cᵀ·ω
      // + L·v, with the ω term first in both sums.
      ASSERT_TRUE(same_bits3(columns[j].angular, source.angular_block.to_matrix() * w + c * v));
      ASSERT_TRUE(same_bits3(columns[j].linear, c.transpose() * w + source.linear_block.to_matrix() * v));
    }
  }
}

}  // namespace

}  // namespace spatial_packets_test
