// Support points by hill-climbing the hull's edge graph.
//
// On a convex polytope a vertex whose neighbours all have a smaller dot product with
// d is the largest, and the vertices with v·d ≥ t are joined by edges among
// themselves for any t. So a climb along increasing v·d ends at a
// largest value m, and a flood from there over neighbours with v·d ≥ m − τ reaches
// every vertex the scan could answer, τ covering the rounding of the dot products;
// among those the scan's order decides (value, then lane, then bundle). The values
// are formed as the scan forms them, (x·dx + y·dy) + z·dz, so the answer is the same
// vertex.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/index_check.hpp"
#include "convex_hull_tolerances.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::shapes::convex_hull {
namespace {

using Eigen::Vector3f;

/// Vertices a flood holds before the query falls back to the scan (a face seen
/// edge-on, a zero direction).
constexpr std::size_t FLOOD_CAPACITY = 64;
/// τ = ROUNDING_ULPS · ε · max |v|₁ · max |d_i|: each value rounds by a few ulps of
/// Σ |v_i d_i| ≤ |v|₁ · max |d_i|.
constexpr float ROUNDING_ULPS = 64.0f;

/// The pass over `starts` in their order that moves to a start whose value along d is
/// strictly above `best`, four values at once: the first start of the largest value, when
/// that value is above `best`. `bundles` holds the starts' points four to a bundle, spare
/// lanes repeating the last. False, with nothing moved, when a value is not finite.
bool take_best_start(std::span<const PointBundle> bundles, std::span<const std::uint32_t> starts, const Vector3f& d,
                     std::uint32_t& current, float& best) {
  using wide::F32x4;
  const F32x4 dx = F32x4::splat(d.x()), dy = F32x4::splat(d.y()), dz = F32x4::splat(d.z());
  const auto values = [&](const PointBundle& b) { return b.x * dx + b.y * dy + b.z * dz; };
  F32x4 largest = values(bundles[0]);
  // v − v is 0 for a finite value, NaN otherwise.
  wide::M32x4 finite = (largest - largest) == F32x4();
  for (std::size_t i = 1; i < bundles.size(); ++i) {
    const F32x4 v = values(bundles[i]);
    finite = finite & ((v - v) == F32x4());
    largest = wide::select(largest < v, v, largest);
  }
  if (!finite.all()) return false;
  const float top = std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
  if (!(top > best)) return true;
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    const F32x4 v = values(bundles[i]);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      // A spare lane repeats the last start, which comes first.
      if (v[lane] == top) {
        current = starts[std::min(i * 4 + lane, starts.size() - 1)];
        best = v[lane];
        return true;
      }
    }
  }
  return true;
}

/// Whether the ring of `points` turns clockwise about `normal` at some corner:
/// ((p_k − p_{k−1}) × (p_{k+1} − p_k))·n < 0. Quickhull merges near-coplanar triangles
/// into one face, and a merge across a sliver can leave a corner inside the others'
/// outline (a reflex corner), whose hull edges to the face's far corners the ring lacks.
bool turns_back(std::span<const Vector3f> points, const Vector3f& normal) {
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vector3f& previous = points[(k + points.size() - 1) % points.size()];
    const Vector3f& next = points[(k + 1) % points.size()];
    if (detail::dot3(detail::cross3(points[k] - previous, next - points[k]), normal) < 0.0f) return true;
  }
  return false;
}

}  // namespace

std::vector<PointBundle> ConvexHull::bundled(std::span<const std::uint32_t> indices) const {
  std::vector<PointBundle> bundles;
  for (std::size_t i = 0; i < indices.size(); i += 4) {
    PointBundle bundle;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Vector3f p = vertex(indices[std::min(i + lane, indices.size() - 1)]);
      bundle.x.set(lane, p.x());
      bundle.y.set(lane, p.y());
      bundle.z.set(lane, p.z());
    }
    bundles.push_back(bundle);
  }
  return bundles;
}

std::span<const std::uint32_t> ConvexHull::vertex_neighbours(std::uint32_t index) const {
  if (neighbours_.empty()) return {};
  const std::uint32_t begin = tarven_utils::at_checked(neighbour_starts_, index);
  return std::span(neighbours_).subspan(begin, neighbour_starts_[index + 1] - begin);
}

void ConvexHull::build_vertex_neighbours() {
  neighbour_starts_.clear();
  neighbours_.clear();
  neighbour_points_.clear();
  // A face's edges join each corner to the next; a face whose ring turns back joins every
  // pair of its corners, so that each corner has a neighbour above it along any direction
  // the face's outline does not top (the climb's premise).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::vector<std::uint32_t> ring;
  std::vector<Vector3f> ring_points;
  for (std::uint32_t face = 0; face < face_count(); ++face) {
    ring.clear();
    ring_points.clear();
    for (const FaceVertexIndex v : face_vertices(face)) {
      ring.push_back(v.bundle * 4u + v.lane);
      ring_points.push_back(vertex(ring.back()));
    }
    if (turns_back(ring_points, plane(face).normal)) {
      for (const std::uint32_t a : ring) {
        for (const std::uint32_t b : ring) edges.emplace_back(a, b);
      }
      continue;
    }
    std::uint32_t previous = ring.back();
    for (const std::uint32_t current : ring) {
      edges.emplace_back(previous, current);
      edges.emplace_back(current, previous);
      previous = current;
    }
  }
  std::ranges::sort(edges);
  const auto [last, end] = std::ranges::unique(edges);
  edges.erase(last, end);

  std::vector<std::uint32_t> starts(point_count_ + 1, 0);
  for (const auto& [from, to] : edges) {
    if (from == to) continue;
    ++starts[from + 1];
  }
  for (std::uint32_t k = 0; k < point_count_; ++k) {
    if (starts[k + 1] == 0) return;  // a vertex on no face: no climb can reach it
    starts[k + 1] += starts[k];
  }
  std::vector<std::uint32_t> neighbours;
  neighbours.reserve(starts.back());
  for (const auto& [from, to] : edges) {
    if (from != to) neighbours.push_back(to);
  }
  neighbour_points_.reserve(neighbours.size());
  for (const std::uint32_t k : neighbours) neighbour_points_.push_back(vertex(k));
  neighbour_starts_ = std::move(starts);
  neighbours_ = std::move(neighbours);
  climb_starts_.clear();
  for (const float x : {-1.0f, 0.0f, 1.0f}) {
    for (const float y : {-1.0f, 0.0f, 1.0f}) {
      for (const float z : {-1.0f, 0.0f, 1.0f}) {
        const int nonzero = (x != 0.0f) + (y != 0.0f) + (z != 0.0f);
        if (nonzero != 1 && nonzero != 3) continue;
        const std::uint32_t start = support_point_by_scan(Vector3f(x, y, z)).first;
        if (std::ranges::find(climb_starts_, start) == climb_starts_.end()) climb_starts_.push_back(start);
      }
    }
  }
  climb_start_bundles_ = bundled(climb_starts_);
}

std::optional<std::pair<std::uint32_t, Vector3f>> ConvexHull::support_point_by_climb(const Vector3f& d,
                                                                                  std::uint32_t start,
                                                                                  std::uint32_t kept) const {
  const auto value = [&](std::uint32_t k) {
    const PointBundle& b = point_bundles_[k / 4];
    const std::size_t lane = k % 4;
    return b.x[lane] * d.x() + b.y[lane] * d.y() + b.z[lane] * d.z();
  };
  const float tau = ROUNDING_ULPS * FLT_EPSILON * vertex_extent_ * d.cwiseAbs().maxCoeff();
  if (!std::isfinite(tau)) return std::nullopt;
  // Any start reaches the same top and flood; the best of the last answer, the pair's
  // last answer to this query and the fixed starts saves most of the walk (a search's
  // direction may also jump).
  std::uint32_t current = start < point_count_ ? start : climb_starts_.front();
  float best = value(current);
  if (!std::isfinite(best)) return std::nullopt;
  if (kept < point_count_) {
    if (const float v = value(kept); v > best) {
      current = kept;
      best = v;
    }
  }
  if (!take_best_start(climb_start_bundles_, climb_starts_, d, current, best)) return std::nullopt;
  // The largest value of the last ring scanned (NaN values left out).
  float ring_top = tolerances::LOWEST;
  for (bool moved = true; moved;) {
    moved = false;
    ring_top = tolerances::LOWEST;
    const std::uint32_t from = current;
    for (std::uint32_t i = neighbour_starts_[from]; i < neighbour_starts_[from + 1]; ++i) {
      const Vector3f& p = neighbour_points_[i];
      const float v = p.x() * d.x() + p.y() * d.y() + p.z() * d.z();
      if (v > best) {
        best = v;
        current = neighbours_[i];
        moved = true;
      }
      ring_top = std::max(ring_top, v);
    }
  }
  // The last ring, which did not move, lies below best − τ: the flood's first ring, and so
  // the flood, would reach no other vertex.
  if (!(ring_top >= best - tau)) return std::pair{current, vertex(current)};

  std::array<std::uint32_t, FLOOD_CAPACITY> reached;
  reached[0] = current;
  std::size_t count = 1;
  const float floor = best - tau;
  for (std::size_t i = 0; i < count; ++i) {
    for (const std::uint32_t k : vertex_neighbours(reached[i])) {
      if (!(value(k) >= floor) || std::find(reached.begin(), reached.begin() + count, k) != reached.begin() + count) {
        continue;
      }
      if (count == FLOOD_CAPACITY) return std::nullopt;
      reached[count++] = k;
    }
  }
  // The scan's order: the largest value, then the lowest lane, then the earliest bundle.
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    const float va = value(a);
    const float vb = value(b);
    if (va != vb) return va > vb;
    return std::pair(a % 4, a / 4) < std::pair(b % 4, b / 4);
  };
  const std::uint32_t winner = *std::min_element(reached.begin(), reached.begin() + count, before);
  return std::pair{winner, vertex(winner)};
}

}  // namespace phys_collision::shapes::convex_hull
