/*
 * Turns closed 2D loops into triangles. Loops are sorted by the sign of their area into outer
 * boundaries and holes, and a hole goes to the smallest outer loop that contains it. Each hole is
 * then spliced into its outer loop by a bridge walked in both directions, which leaves one polygon
 * without holes for clip_ears to consume. Points are never added or moved: every step works on
 * indices into the caller's array, so the triangles can be mapped straight back to it.
 */
#include "polygon_triangulation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace coacd {

namespace {

using Point = Eigen::Vector2d;

// Twice the signed area of abc, positive for a left turn: (0,0), (1,0), (0,1) gives 1.
double cross(const Point& a, const Point& b, const Point& c) {
  return (b - a).x() * (c - a).y() - (b - a).y() * (c - a).x();
}

// Sums the cross products of successive points, closing the loop through the modulo. A
// counter-clockwise unit square sums to 2 and returns 1; the clockwise one returns -1.
double signed_area(const std::vector<Point>& points, const std::vector<int>& loop) {
  double twice = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point& a = points[loop[i]];
    const Point& b = points[loop[(i + 1) % loop.size()]];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return 0.5 * twice;
}

// Counts the edges crossed by a ray from p towards +x; an odd count means inside. Comparing with a
// strict > on both ends counts a vertex at the ray's height consistently for its two edges, and
// skips horizontal edges, so the division is never by zero.
bool contains(const std::vector<Point>& points, const std::vector<int>& loop, const Point& p) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Point& a = points[loop[i]];
    const Point& b = points[loop[j]];
    if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x()) {
      inside = !inside;
    }
  }
  return inside;
}

/// Whether segments pq and rs cross at a point inside both.
bool properly_cross(const Point& p, const Point& q, const Point& r, const Point& s) {
  const double d1 = cross(p, q, r);
  const double d2 = cross(p, q, s);
  const double d3 = cross(r, s, p);
  const double d4 = cross(r, s, q);
  return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

bool segment_blocked(const std::vector<Point>& points, const std::vector<const std::vector<int>*>& rings,
                     const Point& m, const Point& v) {
  for (const std::vector<int>* ring : rings) {
    for (std::size_t i = 0; i < ring->size(); ++i) {
      const Point& a = points[(*ring)[i]];
      const Point& b = points[(*ring)[(i + 1) % ring->size()]];
      // Contact at an end point does not count as crossing. That is essential, because m and v are
      // themselves corners of the rings being tested.
      if (properly_cross(m, v, a, b)) return true;
    }
  }
  return false;
}

/// Splices `hole` into `outer` through the bridge from the hole's rightmost vertex to the
/// nearest outer vertex the bridge reaches without crossing an edge.
void bridge(const std::vector<Point>& points, std::vector<int>& outer, const std::vector<int>& hole,
            const std::vector<const std::vector<int>*>& obstacles) {
  std::size_t m = 0;
  for (std::size_t i = 1; i < hole.size(); ++i) {
    const Point& p = points[hole[i]];
    const Point& best = points[hole[m]];
    // Among equally far right points the lowest is taken, so the choice does not depend on where
    // the loop starts unless points coincide.
    if (p.x() > best.x() || (p.x() == best.x() && p.y() < best.y())) m = i;
  }
  const Point& mp = points[hole[m]];
  std::vector<std::size_t> order(outer.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return (points[outer[i]] - mp).squaredNorm(); });
  std::vector<const std::vector<int>*> rings = obstacles;
  rings.push_back(&outer);
  rings.push_back(&hole);
  // If every candidate is blocked, the nearest outer vertex is used, so the hole is still joined.
  std::size_t target = order.front();
  for (std::size_t i : order) {
    if (!segment_blocked(points, rings, mp, points[outer[i]])) {
      target = i;
      break;
    }
  }
  // Both bridge ends appear twice in the result. Outer 0,1,2,3 with target position 1 and hole
  // 4,5,6 with m = 2 become 0,1,6,4,5,6,1,2,3. The hole keeps its clockwise order, so the region
  // stays on the left all the way round.
  std::vector<int> spliced(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(target) + 1);
  for (std::size_t k = 0; k <= hole.size(); ++k) spliced.push_back(hole[(m + k) % hole.size()]);
  spliced.insert(spliced.end(), outer.begin() + static_cast<std::ptrdiff_t>(target), outer.end());
  outer = std::move(spliced);
}

// Each pass cuts one corner and emits one triangle, so a polygon of n corners gives n - 2
// triangles, and fewer than three corners give none.
void clip_ears(const std::vector<Point>& points, std::vector<int> polygon, std::vector<Triangle>& out) {
  // The search resumes where the last ear was cut: ears cluster, so most searches are short.
  std::size_t start = 0;
  while (polygon.size() >= 3) {
    const std::size_t n = polygon.size();
    std::size_t ear = n;
    for (std::size_t step = 0; step < n && ear == n; ++step) {
      const std::size_t i = (start + step) % n;
      const int ia = polygon[(i + n - 1) % n];
      const int ib = polygon[i];
      const int ic = polygon[(i + 1) % n];
      const Point& a = points[ia];
      const Point& b = points[ib];
      const Point& c = points[ic];
      // Reflex and straight corners cannot be ears.
      if (!(cross(a, b, c) > 0.0)) continue;
      bool blocked = false;
      for (std::size_t k = 0; k < n && !blocked; ++k) {
        const Point& p = points[polygon[k]];
        // Compared by position rather than index, since a bridge end occurs twice and its second
        // copy must not block the ear it belongs to.
        if (p == a || p == b || p == c) continue;
        // Only a corner that is not strictly convex can be the first to poke into an ear.
        if (cross(points[polygon[(k + n - 1) % n]], p, points[polygon[(k + 1) % n]]) > 0.0) continue;
        // The >= makes a point on the triangle's border block the ear as well.
        blocked = cross(a, b, p) >= 0.0 && cross(b, c, p) >= 0.0 && cross(c, a, p) >= 0.0;
      }
      if (!blocked) ear = i;
    }
    if (ear == n) {
      // Only degenerate corners remain (collinear runs, touching seams): cut the flattest
      // one so that every edge still gets its triangle.
      double flattest = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < n; ++i) {
        const double c = std::abs(cross(points[polygon[(i + n - 1) % n]], points[polygon[i]], points[polygon[(i + 1) % n]]));
        if (c < flattest) {
          flattest = c;
          ear = i;
        }
      }
    }
    out.push_back({polygon[(ear + n - 1) % n], polygon[ear], polygon[(ear + 1) % n]});
    polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(ear));
    // Restart at the corner before the removed one, whose angle has just changed. After removing
    // position 0, position 0 holds the next corner.
    start = ear == 0 ? 0 : ear - 1;
  }
}

}  // namespace

std::vector<Triangle> triangulate_loops(const std::vector<Point>& points, const std::vector<std::vector<int>>& loops) {
  std::vector<std::size_t> outers;
  std::vector<std::size_t> holes;
  std::vector<double> areas(loops.size());
  for (std::size_t i = 0; i < loops.size(); ++i) {
    areas[i] = signed_area(points, loops[i]);
    // Loops with an area of exactly zero enter neither list and produce no triangles.
    if (areas[i] > 0.0) outers.push_back(i);
    if (areas[i] < 0.0) holes.push_back(i);
  }
  std::vector<std::vector<std::size_t>> holes_of(loops.size());
  for (std::size_t h : holes) {
    std::size_t owner = loops.size();
    for (std::size_t o : outers) {
      // One vertex of the hole stands for the whole loop. If outer loops of area 100 and 10 both
      // contain it, the one of area 10 owns it. A hole with no owner is left out.
      if (contains(points, loops[o], points[loops[h].front()]) && (owner == loops.size() || areas[o] < areas[owner])) {
        owner = o;
      }
    }
    if (owner != loops.size()) holes_of[owner].push_back(h);
  }
  std::vector<Triangle> triangles;
  for (std::size_t o : outers) {
    std::vector<std::size_t>& own = holes_of[o];
    const auto right_end = [&](std::size_t h) {
      double x = -std::numeric_limits<double>::infinity();
      for (int v : loops[h]) x = std::max(x, points[v].x());
      return x;
    };
    // Holes are joined from right to left, by their rightmost x.
    std::ranges::stable_sort(own, std::greater<>{}, right_end);
    std::vector<int> polygon = loops[o];
    for (std::size_t k = 0; k < own.size(); ++k) {
      std::vector<const std::vector<int>*> later;
      // Holes still waiting are passed as obstacles so that a bridge does not cut through them;
      // those already joined are part of polygon and are tested there.
      for (std::size_t r = k + 1; r < own.size(); ++r) later.push_back(&loops[own[r]]);
      bridge(points, polygon, loops[own[k]], later);
    }
    clip_ears(points, std::move(polygon), triangles);
  }
  return triangles;
}

}  // namespace coacd
