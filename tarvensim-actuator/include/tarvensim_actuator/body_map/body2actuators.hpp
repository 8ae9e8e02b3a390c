#pragma once

// Per body, the joint-target actuators whose joint moves it.

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_actuator::body_map {

class Body2Actuators final : public tarvensim_core::anyset::Storable<Body2Actuators, tarvensim_core::plugin::Module> {
public:
  /// The actuator indices of `body`; empty for a body without joint actuators.
  std::span<const std::uint64_t> actuators_of(std::uint64_t body) const;

  std::vector<std::uint64_t> indices;
  /// Body index → (start, count) into `indices`.
  std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> ranges;
};

class Body2ActuatorBuilder {
public:
  void add(std::uint64_t body, std::uint64_t actuator) { lists_[body].push_back(actuator); }
  /// Concatenates the lists in body order and records each body's range.
  Body2Actuators finish() &&;

private:
  std::map<std::uint64_t, std::vector<std::uint64_t>> lists_;
};

}  // namespace tarvensim_actuator::body_map

TARVEN_TYPE_NAME(tarvensim_actuator::body_map::Body2Actuators, "tarvensim_actuator::body_map::Body2Actuators");
