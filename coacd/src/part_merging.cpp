/*
 * Repeatedly joins the pair of living parts whose union has the lowest concavity. Each round
 * collects candidate pairs, looks up or computes their merged concavity, and replaces the best
 * pair by its union under a new id. Below the part limit a round must also meet the concavity
 * threshold; above it the threshold is ignored and near but separate parts become candidates too.
 * The loop ends when one part is left, no candidate has a usable union, or the cheapest one is too
 * concave.
 */
#include "part_merging.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace coacd {

namespace {

/// Pieces each part is paired with when merging is forced: far parts never merge cheapest.
constexpr std::size_t kNearestPieces = 8;

// Boxes meet when their intervals overlap on all three axes, with gaps up to tolerance accepted;
// the meshes themselves may still be apart.
bool touching(const Part& a, const Part& b, double tolerance) {
  return (a.box.lo.array() <= b.box.hi.array() + tolerance).all() &&
         (b.box.lo.array() <= a.box.hi.array() + tolerance).all();
}

Eigen::Vector3d centre(const Part& p) { return 0.5 * (p.box.lo + p.box.hi); }

}  // namespace

std::vector<Part> merge_parts(std::vector<Part> parts, int max_parts, double touch_tolerance,
                              const ScoreSettings& settings) {
  // Parts by id; ids only grow, so the map order (and the tie-break) is the creation order.
  std::map<int, Part> alive;
  int next_id = 0;
  for (Part& p : parts) alive.emplace(next_id++, std::move(p));
  // Merged concavity of pairs of living parts (none when the union has no proper hull),
  // computed once each.
  std::map<std::pair<int, int>, std::optional<double>> cost;
  const auto over_limit = [&] { return max_parts >= 1 && alive.size() > static_cast<std::size_t>(max_parts); };
  while (alive.size() > 1) {
    // Evaluated anew each round, so merging falls back to the threshold rule as soon as the count
    // reaches max_parts.
    const bool forced = over_limit();
    std::set<std::pair<int, int>> candidates;
    for (auto i = alive.begin(); i != alive.end(); ++i) {
      std::vector<std::pair<double, int>> others;
      for (auto j = alive.begin(); j != alive.end(); ++j) {
        if (j == i) continue;
        if (touching(i->second, j->second, touch_tolerance)) {
          // minmax puts the smaller id first, so a pair found from either end is one entry here
          // and one key in cost.
          candidates.insert(std::minmax(i->first, j->first));
        } else if (forced) {
          // Squared distance is enough for ranking, and equal distances are ordered by id.
          others.emplace_back((centre(i->second) - centre(j->second)).squaredNorm(), j->first);
        }
      }
      const std::size_t keep = std::min(others.size(), kNearestPieces);
      std::partial_sort(others.begin(), others.begin() + static_cast<std::ptrdiff_t>(keep), others.end());
      for (std::size_t k = 0; k < keep; ++k) candidates.insert(std::minmax(i->first, others[k].second));
    }
    std::optional<std::pair<int, int>> best;
    double best_cost = std::numeric_limits<double>::infinity();
    for (const std::pair<int, int>& pair : candidates) {
      // An entry left as nullopt records a union that failed, so that pair is not tried again in
      // later rounds.
      auto [slot, inserted] = cost.try_emplace(pair);
      if (inserted) {
        const std::optional<Part> merged = merge_pair(alive.at(pair.first), alive.at(pair.second), settings);
        if (merged) slot->second = merged->concavity;
      }
      // The strict comparison keeps the first of equally cheap pairs, which is the one with the
      // lowest ids.
      if (slot->second && *slot->second < best_cost) {
        best_cost = *slot->second;
        best = pair;
      }
    }
    if (!best || (!forced && best_cost > settings.threshold)) break;
    const auto [a, b] = *best;
    // The cache holds only concavities, so the winning union is built again here, before its two
    // sources are erased.
    std::optional<Part> joined = merge_pair(alive.at(a), alive.at(b), settings);
    if (!joined) break;
    alive.erase(a);
    alive.erase(b);
    // Ids are not reused, so entries naming a or b could never be looked up again; pairs of other
    // parts stay valid.
    std::erase_if(cost, [&](const auto& entry) {
      return entry.first.first == a || entry.first.second == a || entry.first.first == b || entry.first.second == b;
    });
    alive.emplace(next_id++, std::move(*joined));
  }
  std::vector<Part> out;
  out.reserve(alive.size());
  for (auto& [id, part] : alive) out.push_back(std::move(part));
  return out;
}

}  // namespace coacd
