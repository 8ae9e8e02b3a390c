#include "phys_collision/concave_manifold/reduce_contacts.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "phys_collision/concave_manifold/outside_picks.hpp"
#include "phys_collision/small_vector.hpp"
#include "tarven_utils/float_ops.hpp"

namespace phys_collision::concave_manifold {
namespace {

constexpr float LOWEST = std::numeric_limits<float>::lowest();

/// (a.x·b.x + a.y·b.y) + a.z·b.z, in this order.
float dot(const Eigen::Vector3f& a, const Eigen::Vector3f& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }

/// Extent along a fixed, slightly skewed axis (0.8991, 0.4103, 0.1526): orders
/// contacts of equal depth so that the first pick does not depend on input order.
float extent(const Eigen::Vector3f& p) { return (p.x() * 0.8991f + p.y() * 0.4103f) + p.z() * 0.1526f; }

/// The centre of the contacts' bounds, C = (min + max) / 2 per axis.
Eigen::Vector3f bounds_centre(std::span<const ConcaveContact> contacts) {
  Eigen::Vector3f lo = contacts[0].offset;
  Eigen::Vector3f hi = contacts[0].offset;
  for (const ConcaveContact& q : contacts) {
    lo = lo.cwiseMin(q.offset);
    hi = hi.cwiseMax(q.offset);
  }
  return (lo + hi) * 0.5f;
}

struct Candidate {
  std::size_t contact;
  float score;
  /// How distinct it is from the first contact, its depth aside.
  float spread = 0.0f;
};

using Candidates = SmallVector<Candidate, 16>;

/// Index of the first candidate with the largest `key` above the lowest finite float.
std::optional<std::size_t> best_candidate(const Candidates& candidates, float Candidate::*key = &Candidate::score) {
  std::optional<std::size_t> best;
  float best_score = LOWEST;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (candidates[k].*key > best_score) {
      best_score = candidates[k].*key;
      best = k;
    }
  }
  return best;
}

/// How distinct q is from the contact chosen last, L, by place or by facing:
///   distTerm   = (|L − q|² − maxDist²·1e-6) / maxDist²
///   normalTerm = (0.99999 − L.n·q.n) · 1.00001
///   distinct   = max(distTerm, normalTerm)
float distinctness(const ConcaveContact& last, const ConcaveContact& q, float max_dist_sq) {
  const Eigen::Vector3f d = last.offset - q.offset;
  const float dist_term = (dot(d, d) - max_dist_sq * 1e-6f) / max_dist_sq;
  const float normal_term = (0.99999f - dot(last.normal, q.normal)) * 1.00001f;
  return tarven_utils::fmax(dist_term, normal_term);
}

/// weight = 0 when distinct < 0 (q adds nothing), else (1 + (400 / maxDist)·q.depth)·distinct.
float distinction_weight(float distinct, const ConcaveContact& q, float max_dist) {
  return distinct < 0.0f ? 0.0f : (1.0f + (400.0f / max_dist) * q.depth) * distinct;
}

}  // namespace

ConcaveManifold reduce_contacts(std::span<const ConcaveContact> contacts, std::size_t limit, std::size_t cover_limit) {
  ConcaveManifold result;
  if (contacts.empty()) return result;

  // The extreme contact E: smallest extent, the earliest of equals.
  std::size_t extreme = 0;
  float smallest = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const float e = extent(contacts[i].offset);
    if (e < smallest) {
      smallest = e;
      extreme = i;
    }
  }
  const float min_ext = extent(contacts[extreme].offset);

  float max_dist_sq = 0.0f;
  for (const ConcaveContact& q : contacts) {
    const Eigen::Vector3f d = q.offset - contacts[extreme].offset;
    const float dist_sq = dot(d, d);
    if (dist_sq > max_dist_sq) max_dist_sq = dist_sq;
  }
  const float max_dist = std::sqrt(max_dist_sq);

  // Depth score: penetrating contacts gain a little towards the extent axis and
  // towards the rim, (2e-4 / maxDist)·|q − C|², about 5e-5 of the patch's size at its
  // edge. A flat bottom on gently curved ground meets inner points a few micrometres
  // deeper than its corners; picked first, such a point took the farthest corner and
  // then corners of one side, and the body tipped towards the corner left out until
  // another point was deepest, rocking from pick to pick. A corner first takes the
  // opposite corner next, and the picks span the bottom.
  const Eigen::Vector3f centre = bounds_centre(contacts);
  const float rim_gain = max_dist >= 1e-6f ? 2e-4f / max_dist : 0.0f;
  Candidates candidates;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const ConcaveContact& q = contacts[i];
    const Eigen::Vector3f r = q.offset - centre;
    const float score = q.depth > 0.0f
                            ? (q.depth + (max_dist * 0.001f) * (extent(q.offset) - min_ext)) + rim_gain * dot(r, r)
                            : q.depth;
    candidates.push_back({i, score});
  }

  const std::size_t first = best_candidate(candidates).value_or(0);
  result.contacts[0] = contacts[candidates[first].contact];
  candidates.erase(first);
  std::size_t count = 1;
  // Further picks spread over the patch: a candidate's score is its weakest
  // distinction from the contacts chosen so far, its depth counting through the
  // weight. (Starting from the depth score, which is far below any weight, the picks
  // went by depth: a box on flat ground kept four points around its deepest corner
  // and tipped about them.) The second contact is the one most distinct from the
  // first whatever its depth, so that the two span the patch: weighed by depth, a
  // box tilted a little kept the corners of its deep side and a point between the
  // others, which changed from step to step as it settled.
  for (Candidate& c : candidates) c.score = std::numeric_limits<float>::max();

  std::size_t kept = std::min(limit, ConcaveManifold::MAX_CONTACTS);
  const std::size_t covering = std::min(cover_limit, ConcaveManifold::MAX_CONTACTS);
  // Where the first `kept` leave a penetrating contact outside their polygon by more
  // than 1e-3 of the patch, the pair keeps `covering`.
  const auto more = [&] {
    if (count == kept && kept < covering &&
        penetrating_contact_outside_picks(contacts, std::span(result.contacts.begin(), count), 1e-3f * max_dist)) {
      kept = covering;
    }
    return count < kept;
  };
  // All contacts on one point: the deepest stands for them all.
  if (max_dist >= 1e-6f) {
    while (!candidates.empty() && more()) {
      const ConcaveContact& last = result.contacts[count - 1];
      for (std::size_t k = 0; k < candidates.size();) {
        const ConcaveContact& q = contacts[candidates[k].contact];
        const float distinct = distinctness(last, q, max_dist_sq);
        const float weight = distinction_weight(distinct, q, max_dist);
        if (weight <= 1e-6f) {
          candidates.erase(k);
          continue;
        }
        candidates[k].score = tarven_utils::fmin(candidates[k].score, weight);
        candidates[k].spread = distinct;
        ++k;
      }
      const std::optional<std::size_t> next =
          best_candidate(candidates, count == 1 ? &Candidate::spread : &Candidate::score);
      if (!next) break;
      result.contacts[count] = contacts[candidates[*next].contact];
      candidates.erase(*next);
      ++count;
    }
  }
  result.count = count;
  return result;
}

}  // namespace phys_collision::concave_manifold
