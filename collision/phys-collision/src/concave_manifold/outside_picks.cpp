#include "phys_collision/concave_manifold/outside_picks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <Eigen/Cholesky>
#include <Eigen/Geometry>

namespace phys_collision::concave_manifold {
namespace {

using Point = Eigen::Vector2f;

/// (b − a) × (c − a): positive where a, b, c turn counter-clockwise.
float turn(const Point& a, const Point& b, const Point& c) {
  const Point u = b - a;
  const Point v = c - a;
  return u.x() * v.y() - u.y() * v.x();
}

}  // namespace

bool penetrating_contact_outside_picks(std::span<const ConcaveContact> contacts,
                                       std::span<const ConcaveContact> picks, float tolerance) {
  if (picks.size() < 3 || picks.size() > ConcaveManifold::MAX_CONTACTS) return false;
  // Coordinates in the plane across the first pick's normal.
  const Eigen::Vector3f n = picks[0].normal;
  const Eigen::Vector3f u = n.unitOrthogonal();
  const Eigen::Vector3f v = n.cross(u);
  const auto across = [&](const Eigen::Vector3f& p) { return Point(p.dot(u), p.dot(v)); };

  // A flat bottom over one plane of ground (flat or evenly sloped) is as deep as an
  // affine function of place, d = c0 + c1·x + c2·y: four corners hold it there, and
  // more would take turns among points as deep. Fit by least squares; within 1 % of
  // the deepest contact, the ground under it is one plane.
  Eigen::Matrix3f normal_matrix = Eigen::Matrix3f::Zero();
  Eigen::Vector3f moments = Eigen::Vector3f::Zero();
  float deepest = 0.0f;
  for (const ConcaveContact& q : contacts) {
    if (q.depth <= 0.0f) continue;
    const Point p = across(q.offset);
    const Eigen::Vector3f row(1.0f, p.x(), p.y());
    normal_matrix += row * row.transpose();
    moments += row * q.depth;
    deepest = std::fmax(deepest, q.depth);
  }
  const Eigen::Vector3f plane = normal_matrix.ldlt().solve(moments);
  const auto off_plane = [&](const ConcaveContact& q) {
    const Point p = across(q.offset);
    return q.depth > 0.0f && std::fabs(q.depth - plane.dot(Eigen::Vector3f(1.0f, p.x(), p.y()))) > 0.01f * deepest;
  };
  if (std::none_of(contacts.begin(), contacts.end(), off_plane)) return false;

  // Picks sorted by x, then y (insertion: at most eight).
  std::array<Point, ConcaveManifold::MAX_CONTACTS> points;
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const Point p = across(picks[i].offset);
    std::size_t k = i;
    for (; k > 0 && (points[k - 1].x() > p.x() || (points[k - 1].x() == p.x() && points[k - 1].y() > p.y())); --k) {
      points[k] = points[k - 1];
    }
    points[k] = p;
  }
  // Their hull, counter-clockwise (monotone chain).
  std::array<Point, 2 * ConcaveManifold::MAX_CONTACTS> hull;
  std::size_t size = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = size;
    for (std::size_t k = 0; k < picks.size(); ++k) {
      const Point& p = points[pass == 0 ? k : picks.size() - 1 - k];
      while (size >= start + 2 && turn(hull[size - 2], hull[size - 1], p) <= 0.0f) --size;
      hull[size++] = p;
    }
    --size;
  }
  if (size < 3) return false;

  for (const ConcaveContact& q : contacts) {
    if (q.depth <= 0.0f) continue;
    const Point p = across(q.offset);
    for (std::size_t k = 0; k < size; ++k) {
      const Point& a = hull[k];
      const Point& b = hull[(k + 1) % size];
      // Signed distance of p to the left of edge a → b.
      if (turn(a, b, p) < -tolerance * (b - a).norm()) return true;
    }
  }
  return false;
}

}  // namespace phys_collision::concave_manifold
