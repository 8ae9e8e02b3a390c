// Eigen's dense products, reductions, factorisations and quaternion products give the same
// bits on every processor. The digests were taken on x86-64 (SSE2); on arm64 Eigen takes
// the same SSE2 path over SIMDe (cmake/eigen-sse2/Eigen/Core), where its own NEON path
// blocks, fuses and reduces differently.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>
#include <gtest/gtest.h>

namespace {

/// Entries of mixed sign and magnitude with full mantissas, from integer arithmetic only,
/// so that any other order of sums shows in the bits.
class Entries {
 public:
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    const auto mantissa = static_cast<float>(static_cast<std::int32_t>(state_) >> 8);
    return mantissa * 0x1p-23f * static_cast<float>(1u << (state_ & 7u)) * 0.125f;
  }
  Eigen::MatrixXf matrix(Eigen::Index rows, Eigen::Index cols) {
    Eigen::MatrixXf m(rows, cols);
    for (float& x : m.reshaped()) x = next();
    return m;
  }
  Eigen::VectorXf vector(Eigen::Index size) { return matrix(size, 1); }

 private:
  std::uint32_t state_ = 7u;
};

/// FNV-1a over the floats' bytes.
std::uint64_t digest(const float* values, std::size_t count) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(values);
  for (std::size_t i = 0; i < count * sizeof(float); ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

template <typename Dense>
std::uint64_t digest(const Dense& m) {
  const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic> values = m.template cast<float>();
  return digest(values.data(), static_cast<std::size_t>(values.size()));
}

/// Each operand drawn in its own statement: a call's arguments and an operator's operands
/// are evaluated in an order that differs between compilers' targets.
std::uint64_t product(Entries& e, Eigen::Index rows, Eigen::Index depth, Eigen::Index cols) {
  const Eigen::MatrixXf a = e.matrix(rows, depth);
  const Eigen::MatrixXf b = e.matrix(depth, cols);
  return digest(Eigen::MatrixXf(a * b));
}

struct Case {
  std::string name;
  std::function<std::uint64_t(Entries&)> result;
  std::uint64_t x86_digest;
};

std::uint64_t quaternion_products(Entries& e) {
  Eigen::Matrix<float, 4, 16> out;
  for (int i = 0; i < 8; ++i) {
    const Eigen::Quaternionf q(Eigen::Vector4f(e.vector(4))), r(Eigen::Vector4f(e.vector(4)));
    out.col(i) = (q * r).coeffs();
    const Eigen::Quaterniond qd = q.cast<double>(), rd = r.cast<double>();
    out.col(8 + i) = (qd * rd.conjugate()).coeffs().cast<float>();
  }
  return digest(out);
}

const Case cases[] = {
    {"matrix product 13x11 by 11x9", [](Entries& e) { return product(e, 13, 11, 9); }, 0x67faad19ecc3f267ull},
    {"matrix product 40x40", [](Entries& e) { return product(e, 40, 40, 40); }, 0x3e669ee371bf6375ull},
    {"matrix times vector 37x23", [](Entries& e) { return product(e, 37, 23, 1); }, 0x2df07daa46d11f04ull},
    {"transposed matrix times vector 23x37",
     [](Entries& e) {
       const Eigen::MatrixXf a = e.matrix(23, 37);
       return digest(Eigen::VectorXf(a.transpose() * e.vector(23)));
     },
     0xf817fd978347eb36ull},
    {"dot product and sum of 31",
     [](Entries& e) {
       const Eigen::VectorXf a = e.vector(31), b = e.vector(31);
       const float values[] = {a.dot(b), a.sum(), a.squaredNorm(), a.maxCoeff()};
       return digest(values, 4);
     },
     0x94b6654ecb886341ull},
    {"3x3 products",
     [](Entries& e) {
       const Eigen::Matrix3f p = e.matrix(3, 3), q = e.matrix(3, 3);
       const Eigen::Vector3f v = e.vector(3);
       Eigen::Matrix<float, 3, 4> out;
       out << p * q, p.transpose() * v;
       return digest(out);
     },
     0x15e129d9c716ec42ull},
    {"inverse of a 4x4", [](Entries& e) { return digest(Eigen::Matrix4f(Eigen::Matrix4f(e.matrix(4, 4)).inverse())); },
     0x7d3b6f3552bfe8e5ull},
    {"Cholesky factor of a 24x24",
     [](Entries& e) {
       const Eigen::MatrixXf a = e.matrix(24, 24);
       const Eigen::MatrixXf spd = a * a.transpose() + Eigen::MatrixXf::Identity(24, 24);
       return digest(Eigen::MatrixXf(spd.llt().matrixL()));
     },
     0x07c9695f998b0519ull},
    {"quaternion products", quaternion_products, 0xc1897270a9c32bb5ull},
};

TEST(EigenBits, ProductsReductionsAndFactorsHaveTheX86Digests) {
  for (const Case& c : cases) {
    Entries entries;
    EXPECT_EQ(c.result(entries), c.x86_digest) << c.name;
  }
}

}  // namespace
