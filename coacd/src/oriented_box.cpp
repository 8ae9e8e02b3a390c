/*
 * Fits a box to a hull's own directions. The corners give a mean and a covariance, the
 * eigenvectors serve as box axes, and the extents measured along them are mapped back to eight
 * world-space corners for convex_hull.
 */
#include "oriented_box.hpp"

#include <array>
#include <limits>

#include <Eigen/Eigenvalues>

namespace coacd {

Hull oriented_box(const Hull& hull) {
  const std::vector<Eigen::Vector3d>& corners = hull.mesh.vertices;
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  for (const Eigen::Vector3d& c : corners) mean += c;
  mean /= static_cast<double>(corners.size());
  Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
  // The sum is not divided by the corner count, since scaling the matrix leaves its eigenvectors
  // unchanged.
  for (const Eigen::Vector3d& c : corners) covariance += (c - mean) * (c - mean).transpose();
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
  const Eigen::Matrix3d axes = solver.eigenvectors();
  Eigen::Vector3d lo = Eigen::Vector3d::Constant(std::numeric_limits<double>::infinity());
  Eigen::Vector3d hi = -lo;
  for (const Eigen::Vector3d& c : corners) {
    const Eigen::Vector3d local = axes.transpose() * (c - mean);
    lo = lo.cwiseMin(local);
    hi = hi.cwiseMax(local);
  }
  std::array<Eigen::Vector3d, 8> box;
  for (int k = 0; k < 8; ++k) {
    // Bits 0, 1 and 2 of k choose hi over lo in x, y and z: k = 5 gives (hi.x, lo.y, hi.z).
    const Eigen::Vector3d local((k & 1) != 0 ? hi.x() : lo.x(), (k & 2) != 0 ? hi.y() : lo.y(),
                                (k & 4) != 0 ? hi.z() : lo.z());
    box[static_cast<std::size_t>(k)] = mean + axes * local;
  }
  std::optional<Hull> boxed = convex_hull(box);
  // If the eight corners yield no hull, the input hull is returned instead.
  return boxed ? std::move(*boxed) : hull;
}

}  // namespace coacd
