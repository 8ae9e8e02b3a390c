#pragma once

// Exact distance from points to a triangle surface through a bounding-volume tree.

#include <vector>

#include <Eigen/Core>

#include "mesh.hpp"

namespace coacd {

class SurfaceDistance {
 public:
  /// Indexes the triangles of `mesh` (which must outlive this object).
  explicit SurfaceDistance(const Mesh& mesh);

  /// Unsigned distance from `point` to the nearest triangle; infinity without triangles.
  /// The search stops as soon as a triangle within `enough` is found and then returns that
  /// (smaller) distance: a caller after the largest distance over many points passes the
  /// largest so far, since nearer points cannot change it.
  double distance(const Eigen::Vector3d& point, double enough = 0.0) const;

 private:
  struct Node {
    Eigen::Vector3d lo = Eigen::Vector3d::Zero();
    Eigen::Vector3d hi = Eigen::Vector3d::Zero();
    int left = 0;   // inner nodes: children
    int right = 0;
    int first = 0;  // leaves: slots [first, first + count) of the triangle order
    int count = 0;  // 0 for inner nodes
  };

  int build(int first, int count);

  const Mesh& mesh_;
  std::vector<int> order_;
  std::vector<Eigen::Vector3d> centres_;  // three times each triangle's centroid
  std::vector<Node> nodes_;
};

/// Squared distance from `p` to triangle (a, b, c) (closest point by Voronoi regions).
double squared_distance_to_triangle(const Eigen::Vector3d& p, const Eigen::Vector3d& a, const Eigen::Vector3d& b,
                                    const Eigen::Vector3d& c);

}  // namespace coacd
