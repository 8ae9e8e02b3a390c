/*
 * Finds the distance from a point to a mesh surface with a tree of bounding boxes over the
 * triangles. The constructor fills order_ with triangle numbers, and build rearranges ranges of it
 * so that each leaf owns a consecutive run. distance walks the tree nearer child first and skips
 * boxes that cannot beat the best result so far, measuring triangles exactly in the leaves.
 * Comparisons use squared distances; the root is taken once, at the end.
 */
#include "surface_distance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace coacd {

namespace {

constexpr int kLeafSize = 4;

// On each axis the gap is lo - p, p - hi or 0, whichever is largest: with bounds 0 to 2, p = 5
// gives 3 and p = 1 gives 0. The result is a lower bound for everything in the box, which is what
// makes skipping it valid.
double squared_box_distance(const Eigen::Vector3d& p, const Eigen::Vector3d& lo, const Eigen::Vector3d& hi) {
  const Eigen::Vector3d outside = (lo - p).cwiseMax(p - hi).cwiseMax(0.0);
  return outside.squaredNorm();
}

}  // namespace

// Tests the corners and edges in turn for the one nearest to p, and otherwise projects p onto the
// face. For corners (0,0,0), (1,0,0), (0,1,0) and p = (0.25,0.25,2), va = 0.5 and vb = vc = 0.25,
// so the nearest point is (0.25,0.25,0) and the result is 4.
double squared_distance_to_triangle(const Eigen::Vector3d& p, const Eigen::Vector3d& a, const Eigen::Vector3d& b,
                                    const Eigen::Vector3d& c) {
  const Eigen::Vector3d ab = b - a;
  const Eigen::Vector3d ac = c - a;
  const Eigen::Vector3d ap = p - a;
  const double d1 = ab.dot(ap);
  const double d2 = ac.dot(ap);
  if (d1 <= 0.0 && d2 <= 0.0) return ap.squaredNorm();
  const Eigen::Vector3d bp = p - b;
  const double d3 = ab.dot(bp);
  const double d4 = ac.dot(bp);
  if (d3 >= 0.0 && d4 <= d3) return bp.squaredNorm();
  const double vc = d1 * d4 - d3 * d2;
  // d1 - d3 equals the squared length of ab, so the quotient is the position along the edge from a
  // to b.
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return (p - (a + (d1 / (d1 - d3)) * ab)).squaredNorm();
  const Eigen::Vector3d cp = p - c;
  const double d5 = ab.dot(cp);
  const double d6 = ac.dot(cp);
  if (d6 >= 0.0 && d5 <= d6) return cp.squaredNorm();
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return (p - (a + (d2 / (d2 - d6)) * ac)).squaredNorm();
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
    return (p - (b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b))).squaredNorm();
  }
  const double denom = va + vb + vc;
  // Without a usable divisor there are no face weights, so the nearest corner decides. The negated
  // test also catches NaN.
  if (!(std::abs(denom) > 0.0)) return std::min({ap.squaredNorm(), bp.squaredNorm(), cp.squaredNorm()});
  const double v = vb / denom;
  const double w = vc / denom;
  return (p - (a + v * ab + w * ac)).squaredNorm();
}

SurfaceDistance::SurfaceDistance(const Mesh& mesh) : mesh_(mesh), order_(mesh.triangles.size()) {
  std::iota(order_.begin(), order_.end(), 0);
  centres_.reserve(mesh.triangles.size());
  // The corner sums are not divided by 3, as they are only compared with one another.
  for (const Triangle& t : mesh.triangles) centres_.push_back(mesh.vertices[t[0]] + mesh.vertices[t[1]] + mesh.vertices[t[2]]);
  if (!order_.empty()) {
    // This is a capacity estimate, not a limit; nodes_ can still grow while the tree is built.
    nodes_.reserve(2 * order_.size() / kLeafSize + 2);
    build(0, static_cast<int>(order_.size()));
  }
}

int SurfaceDistance::build(int first, int count) {
  const int index = static_cast<int>(nodes_.size());
  // The node takes its place before its children, which puts the root at 0. Later writes go
  // through nodes_[index], because the recursion may reallocate the vector and a reference held
  // across it would dangle.
  nodes_.push_back({});
  Eigen::Vector3d lo = Eigen::Vector3d::Constant(std::numeric_limits<double>::infinity());
  Eigen::Vector3d hi = -lo;
  Eigen::Vector3d centre_lo = lo;
  Eigen::Vector3d centre_hi = hi;
  for (int i = first; i < first + count; ++i) {
    const Triangle& t = mesh_.triangles[order_[i]];
    for (int k = 0; k < 3; ++k) {
      lo = lo.cwiseMin(mesh_.vertices[t[k]]);
      hi = hi.cwiseMax(mesh_.vertices[t[k]]);
    }
    centre_lo = centre_lo.cwiseMin(centres_[order_[i]]);
    centre_hi = centre_hi.cwiseMax(centres_[order_[i]]);
  }
  nodes_[index].lo = lo;
  nodes_[index].hi = hi;
  // distance recognises a leaf by count > 0; an inner node leaves count at its default.
  if (count <= kLeafSize) {
    nodes_[index].first = first;
    nodes_[index].count = count;
    return index;
  }
  // Median split of the centroids along their widest axis.
  Eigen::Index axis = 0;
  (centre_hi - centre_lo).maxCoeff(&axis);
  const auto centre = [&](int tri) { return centres_[static_cast<std::size_t>(tri)][axis]; };
  // Splitting by position, not by coordinate, halves the range even when all centroids coincide,
  // so the recursion ends. Five triangles become 2 and 3.
  const int half = count / 2;
  // Ties are broken by triangle number, so which triangles land in each half is fully determined.
  std::nth_element(order_.begin() + first, order_.begin() + first + half, order_.begin() + first + count,
                   [&](int l, int r) { return centre(l) < centre(r) || (centre(l) == centre(r) && l < r); });
  const int left = build(first, half);
  const int right = build(first + half, count - half);
  nodes_[index].left = left;
  nodes_[index].right = right;
  return index;
}

// Stops early once a leaf brings the result to enough or less, so such a result may exceed the
// true minimum. With enough = 0.1, a squared best of 0.008 ends the search and about 0.089 is
// returned. A mesh without triangles gives infinity.
double SurfaceDistance::distance(const Eigen::Vector3d& point, double enough) const {
  const double enough_squared = enough * enough;
  double best = std::numeric_limits<double>::infinity();
  if (nodes_.empty()) return best;
  // Each level leaves at most one sibling waiting, and halving an int count takes about 30 levels,
  // so 128 entries suffice.
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    // Tested on leaving the stack, since best may have dropped after the node was pushed.
    if (squared_box_distance(point, node.lo, node.hi) >= best) continue;
    if (node.count > 0) {
      for (int i = node.first; i < node.first + node.count; ++i) {
        const Triangle& t = mesh_.triangles[order_[i]];
        best = std::min(best, squared_distance_to_triangle(point, mesh_.vertices[t[0]], mesh_.vertices[t[1]],
                                                           mesh_.vertices[t[2]]));
      }
      if (best <= enough_squared) break;
      continue;
    }
    const int left = node.left;
    const int right = node.right;
    const double dl = squared_box_distance(point, nodes_[left].lo, nodes_[left].hi);
    const double dr = squared_box_distance(point, nodes_[right].lo, nodes_[right].hi);
    // Visit the nearer child first: push it last.
    if (dl < dr) {
      stack[top++] = right;
      stack[top++] = left;
    } else {
      stack[top++] = left;
      stack[top++] = right;
    }
  }
  return std::sqrt(best);
}

}  // namespace coacd
