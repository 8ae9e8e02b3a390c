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
#include <cstdint>
#include <limits>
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

/// A record's own word: the vertex's index in its low INDEX_BITS (every index a hull holds,
/// below tolerances::MAX_POINTS), its edge count above them.
constexpr std::uint32_t INDEX_BITS = 18;
static_assert(tolerances::MAX_POINTS == std::size_t{1} << INDEX_BITS);
/// A hull with a vertex of more edges than a record's word counts scans.
constexpr std::uint32_t MAX_EDGE_COUNT = (std::uint32_t{1} << (32 - INDEX_BITS)) - 1;

std::uint32_t vertex_index(const ClimbEntry& own) { return own.word & ((std::uint32_t{1} << INDEX_BITS) - 1); }
std::uint32_t edge_count(const ClimbEntry& own) { return own.word >> INDEX_BITS; }

/// The pass over `starts` in their order that moves to a start whose value along d is
/// strictly above `best`, four values at once: the first start of the largest value, when
/// that value is above `best`. `bundles` holds the starts' points four to a bundle, spare
/// lanes repeating the last; every value is finite.
void take_best_start(std::span<const PointBundle> bundles, std::span<const std::uint32_t> starts, const Vector3f& d,
                     std::uint32_t& current, float& best) {
  using wide::F32x4;
  const F32x4 dx = F32x4::splat(d.x()), dy = F32x4::splat(d.y()), dz = F32x4::splat(d.z());
  const auto values = [&](const PointBundle& b) { return b.x * dx + b.y * dy + b.z * dz; };
  F32x4 largest = values(bundles[0]);
  for (std::size_t i = 1; i < bundles.size(); ++i) {
    const F32x4 v = values(bundles[i]);
    largest = wide::select(largest < v, v, largest);
  }
  const float top = std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
  if (!(top > best)) return;
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    const F32x4 v = values(bundles[i]);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      // A spare lane repeats the last start, which comes first.
      if (v[lane] == top) {
        current = starts[std::min(i * 4 + lane, starts.size() - 1)];
        best = v[lane];
        return;
      }
    }
  }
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

std::vector<std::uint32_t> ConvexHull::vertex_neighbours(std::uint32_t index) const {
  if (climb_records_.empty()) return {};
  const ClimbEntry* record = &climb_records_[tarven_utils::at_checked(climb_places_, index)];
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 1; i <= edge_count(*record); ++i) out.push_back(vertex_index(climb_records_[record[i].word]));
  return out;
}

void ConvexHull::build_vertex_neighbours() {
  climb_records_.clear();
  climb_places_.clear();
  climb_start_places_.clear();
  climb_start_bundles_.clear();
  // The climb checks its direction alone: a hull with a vertex that is not finite scans.
  for (std::uint32_t k = 0; k < point_count_; ++k) {
    if (!vertex(k).allFinite()) return;
  }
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
    if (starts[k + 1] > MAX_EDGE_COUNT) return;
    starts[k + 1] += starts[k];
  }
  std::vector<std::uint32_t> neighbours;
  neighbours.reserve(starts.back());
  for (const auto& [from, to] : edges) {
    if (from != to) neighbours.push_back(to);
  }
  lay_out_climb_records(starts, neighbours);
}

void ConvexHull::lay_out_climb_records(std::span<const std::uint32_t> starts,
                                       std::span<const std::uint32_t> neighbours) {
  std::vector<std::uint32_t> climb_starts;
  for (const float x : {-1.0f, 0.0f, 1.0f}) {
    for (const float y : {-1.0f, 0.0f, 1.0f}) {
      for (const float z : {-1.0f, 0.0f, 1.0f}) {
        const int nonzero = (x != 0.0f) + (y != 0.0f) + (z != 0.0f);
        if (nonzero != 1 && nonzero != 3) continue;
        const std::uint32_t start = support_point_by_scan(Vector3f(x, y, z)).first;
        if (std::ranges::find(climb_starts, start) == climb_starts.end()) climb_starts.push_back(start);
      }
    }
  }
  // In the vertices' order, which keeps a mesh's neighbours mostly near each other (a
  // breadth-first walk from the climb starts or a Morton order of the points time no better).
  std::vector<std::uint32_t> places(point_count_);
  std::uint64_t size = 0;
  for (std::uint32_t k = 0; k < point_count_; ++k) {
    places[k] = static_cast<std::uint32_t>(size);
    size += 1 + starts[k + 1] - starts[k];
  }
  if (size > std::numeric_limits<std::uint32_t>::max()) return;
  climb_records_.reserve(size);
  for (std::uint32_t k = 0; k < point_count_; ++k) {
    const Vector3f p = vertex(k);
    climb_records_.push_back({p.x(), p.y(), p.z(), k | (starts[k + 1] - starts[k]) << INDEX_BITS});
    for (std::uint32_t j = starts[k]; j < starts[k + 1]; ++j) {
      const Vector3f q = vertex(neighbours[j]);
      climb_records_.push_back({q.x(), q.y(), q.z(), places[neighbours[j]]});
    }
  }
  climb_places_ = std::move(places);
  for (const std::uint32_t k : climb_starts) climb_start_places_.push_back(climb_places_[k]);
  climb_start_bundles_ = bundled(climb_starts);
}

std::optional<std::pair<std::uint32_t, Vector3f>> ConvexHull::support_point_by_climb(const Vector3f& d,
                                                                                  std::uint32_t start,
                                                                                  std::uint32_t kept) const {
  const auto value = [&](const ClimbEntry& e) { return e.x * d.x() + e.y * d.y() + e.z * d.z(); };
  // |v·d| ≤ |v|₁ · |d|₁ ≤ reach, and each value rounds a few times: below FLT_MAX / 2 every
  // value is finite (the vertices are). A NaN or infinite d, or one so long that a value could
  // overflow, goes to the scan.
  const float reach = vertex_extent_ * ((std::fabs(d.x()) + std::fabs(d.y())) + std::fabs(d.z()));
  if (!(reach < FLT_MAX / 2)) return std::nullopt;
  const float tau = ROUNDING_ULPS * FLT_EPSILON * vertex_extent_ * d.cwiseAbs().maxCoeff();
  // Any start reaches the same top and flood; the best of the last answer, the pair's
  // last answer to this query and the fixed starts saves most of the walk (a search's
  // direction may also jump). `current` is the place of a vertex's record.
  std::uint32_t current = start < point_count_ ? climb_places_[start] : climb_start_places_.front();
  float best = value(climb_records_[current]);
  // The kept record is rarely in cache. A branch on it, not a select, lets the walk go on
  // from the predicted start while that load is under way: the empty asm, which the compiler
  // takes as rewriting `current`, keeps it from a conditional move.
  if (kept < point_count_) {
    const std::uint32_t place = climb_places_[kept];
    if (const float v = value(climb_records_[place]); v > best) {
      current = place;
      asm("" : "+r"(current));
      best = v;
    }
  }
  take_best_start(climb_start_bundles_, climb_start_places_, d, current, best);
  // The largest value of the last ring scanned.
  float ring_top = tolerances::LOWEST;
  for (bool moved = true; moved;) {
    moved = false;
    ring_top = tolerances::LOWEST;
    const ClimbEntry* record = &climb_records_[current];
    const std::uint32_t count = edge_count(*record);
    for (std::uint32_t i = 1; i <= count; ++i) {
      const float v = value(record[i]);
      // The first better neighbour is the next step (any path up ends in the same top and
      // flood): its ring's load starts at once, where a steepest step waited on the rest of
      // this ring and on each better neighbour's mispredicted branch in it.
      if (v > best) {
        best = v;
        current = record[i].word;
        moved = true;
        break;
      }
      ring_top = std::max(v, ring_top);  // max(v, top) keeps top in its register (maxss)
    }
  }
  const ClimbEntry& top = climb_records_[current];
  // The last ring, which did not move, lies below best − τ: the flood's first ring, and so
  // the flood, would reach no other vertex.
  if (!(ring_top >= best - tau)) return std::pair{vertex_index(top), Vector3f(top.x, top.y, top.z)};

  std::array<std::uint32_t, FLOOD_CAPACITY> reached;
  reached[0] = current;
  std::size_t count = 1;
  const float floor = best - tau;
  for (std::size_t i = 0; i < count; ++i) {
    const ClimbEntry* record = &climb_records_[reached[i]];
    for (std::uint32_t j = 1; j <= edge_count(*record); ++j) {
      const std::uint32_t k = record[j].word;
      const auto end = reached.begin() + count;
      if (!(value(record[j]) >= floor) || std::find(reached.begin(), end, k) != end) continue;
      if (count == FLOOD_CAPACITY) return std::nullopt;
      reached[count++] = k;
    }
  }
  // The scan's order: the largest value, then the lowest lane, then the earliest bundle.
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    const float va = value(climb_records_[a]);
    const float vb = value(climb_records_[b]);
    if (va != vb) return va > vb;
    const std::uint32_t ia = vertex_index(climb_records_[a]);
    const std::uint32_t ib = vertex_index(climb_records_[b]);
    return std::pair(ia % 4, ia / 4) < std::pair(ib % 4, ib / 4);
  };
  const ClimbEntry& winner = climb_records_[*std::min_element(reached.begin(), reached.begin() + count, before)];
  return std::pair{vertex_index(winner), Vector3f(winner.x, winner.y, winner.z)};
}

}  // namespace phys_collision::shapes::convex_hull
