/*
 * Flattens the per-body actuator lists into one index array with a (start, count) pair per body,
 * which the lookup turns back into a span; for lists of 2 and 3 entries the second pair is (2, 3).
 */
#include "tarvensim_actuator/body_map/body2actuators.hpp"

namespace tarvensim_actuator::body_map {

std::span<const std::uint64_t> Body2Actuators::actuators_of(std::uint64_t body) const {
  const auto it = ranges.find(body);
  if (it == ranges.end()) return {};
  return std::span(indices).subspan(it->second.first, it->second.second);
}

Body2Actuators Body2ActuatorBuilder::finish() && {
  Body2Actuators map;
  for (auto& [body, list] : lists_) {
    map.ranges.emplace(body, std::pair{static_cast<std::uint64_t>(map.indices.size()),
                                       static_cast<std::uint64_t>(list.size())});
    map.indices.insert(map.indices.end(), list.begin(), list.end());
  }
  return map;
}

}  // namespace tarvensim_actuator::body_map
