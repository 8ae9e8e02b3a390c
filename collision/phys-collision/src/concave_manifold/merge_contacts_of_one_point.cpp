#include "phys_collision/concave_manifold/merge_contacts_of_one_point.hpp"

#include <cmath>
#include <cstddef>
#include <optional>

namespace phys_collision::concave_manifold {
namespace {

/// The distance c at which `a` and `b` stand along their normals from one point,
/// p_a − p_b = c·(n_b − n_a) within |d_a − d_b| + 5 % of |p_a − p_b|, when |c| ≤ reach.
std::optional<float> standoff(const ConcaveContact& a, const ConcaveContact& b, float reach) {
  const Eigen::Vector3f turn = b.normal - a.normal;
  const Eigen::Vector3f apart = a.offset - b.offset;
  const float turn_sq = turn.squaredNorm();
  if (!(turn_sq > 1e-12f)) return std::nullopt;
  const float c = apart.dot(turn) / turn_sq;
  if (!(std::abs(c) <= reach)) return std::nullopt;
  if ((apart - turn * c).norm() > std::abs(a.depth - b.depth) + 0.05f * apart.norm()) return std::nullopt;
  return c;
}

/// The deeper of the two, facing the depth-weighted mean n of their normals, its point
/// moved to stand c along n from their common point P = p + c·n_deeper.
ConcaveContact merged(const ConcaveContact& a, const ConcaveContact& b, float c) {
  ConcaveContact out = a.depth >= b.depth ? a : b;
  const Eigen::Vector3f mean = a.normal * std::fmax(a.depth, 0.0f) + b.normal * std::fmax(b.depth, 0.0f);
  const float length = mean.norm();
  if (!(length > 0.0f)) return out;
  const Eigen::Vector3f common = out.offset + out.normal * c;
  out.normal = mean / length;
  out.offset = common - out.normal * c;
  return out;
}

}  // namespace

void merge_contacts_of_one_point(SmallVector<ConcaveContact, 16>& contacts, float reach) {
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    for (std::size_t j = i + 1; j < contacts.size();) {
      if (const std::optional<float> c = standoff(contacts[i], contacts[j], reach)) {
        contacts[i] = merged(contacts[i], contacts[j], *c);
        contacts.erase(j);
      } else {
        ++j;
      }
    }
  }
}

}  // namespace phys_collision::concave_manifold
