#include "part_merging.hpp"

#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace coacd {

namespace {

bool touching(const Part& a, const Part& b, double tolerance) {
  return (a.box.lo.array() <= b.box.hi.array() + tolerance).all() &&
         (b.box.lo.array() <= a.box.hi.array() + tolerance).all();
}

}  // namespace

std::vector<Part> merge_parts(std::vector<Part> parts, int max_parts, double touch_tolerance,
                              const ScoreSettings& settings) {
  // Parts by id; ids only grow, so the map order (and the tie-break) is the creation order.
  std::map<int, Part> alive;
  int next_id = 0;
  for (Part& p : parts) alive.emplace(next_id++, std::move(p));
  // Merged candidates of pairs of living parts, computed once each.
  std::map<std::pair<int, int>, std::optional<Part>> merged;
  const auto over_limit = [&] { return max_parts >= 1 && alive.size() > static_cast<std::size_t>(max_parts); };
  while (alive.size() > 1) {
    const bool forced = over_limit();
    const std::pair<int, int>* best = nullptr;
    double best_cost = std::numeric_limits<double>::infinity();
    for (auto i = alive.begin(); i != alive.end(); ++i) {
      for (auto j = std::next(i); j != alive.end(); ++j) {
        if (!forced && !touching(i->second, j->second, touch_tolerance)) continue;
        auto [slot, inserted] = merged.try_emplace({i->first, j->first});
        if (inserted) slot->second = merge_pair(i->second, j->second, settings);
        if (slot->second && slot->second->concavity < best_cost) {
          best_cost = slot->second->concavity;
          best = &slot->first;
        }
      }
    }
    if (best == nullptr || (!forced && best_cost > settings.threshold)) break;
    const auto [a, b] = *best;
    Part joined = std::move(*merged[{a, b}]);
    alive.erase(a);
    alive.erase(b);
    std::erase_if(merged, [&](const auto& entry) {
      return entry.first.first == a || entry.first.second == a || entry.first.first == b || entry.first.second == b;
    });
    alive.emplace(next_id++, std::move(joined));
  }
  std::vector<Part> out;
  out.reserve(alive.size());
  for (auto& [id, part] : alive) out.push_back(std::move(part));
  return out;
}

}  // namespace coacd
