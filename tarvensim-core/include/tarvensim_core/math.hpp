#pragma once

// Direction generators for contact handling and contact sensors.

#include <cstddef>
#include <utility>
#include <vector>

#include <Eigen/Core>

namespace tarvensim_core::math {

/// Two in-plane axes (u, v) of the plane with unit normal n:
///   t = (1, 0, 0) when |n_x| < 0.9, else (0, 1, 0);
///   u = (n × t) / |n × t|;  v = n × u (unit when n is, not renormalised).
/// A zero normal gives non-finite components.
std::pair<Eigen::Vector3f, Eigen::Vector3f> generate_orthogonal_unit_vectors(const Eigen::Vector3f& n);

/// Fills `out` (emptied first) with `count` directions in the plane of the unit normal
/// n spread over half a turn: entry k is u (as above) turned about n by θₖ = k·(π/count),
///   u cos θ + (n × u) sin θ + n (n · u)(1 − cos θ)   (Rodrigues),
/// always from u itself. Nothing is added when count is 0.
void generate_plannar_symmetric_unit_vectors(const Eigen::Vector3f& n, std::size_t count,
                                             std::vector<Eigen::Vector3f>& out);

}  // namespace tarvensim_core::math
