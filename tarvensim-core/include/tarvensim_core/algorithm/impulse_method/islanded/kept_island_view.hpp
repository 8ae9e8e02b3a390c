#pragma once

#include <cstdint>
#include <optional>

#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// The view of a one-island system's island as its last solve formed it, for the next
/// solve of the same arrays (`IslandedDynamicSystem::structure_id`). Its spans are the
/// system's own arrays, so a copy or a move of the system starts without one (and without
/// its noted misses).
class KeptIslandView {
public:
  KeptIslandView() = default;
  KeptIslandView(const KeptIslandView&) noexcept {}
  KeptIslandView(KeptIslandView&&) noexcept {}
  KeptIslandView& operator=(const KeptIslandView&) noexcept { return forget(); }
  KeptIslandView& operator=(KeptIslandView&&) noexcept { return forget(); }

  /// The view kept for arrays `structure` (none for 0). A miss is noted, for `offer`.
  const solver::common::ImpulseDynamicSystem* find(std::uint64_t structure) {
    if (structure != 0 && structure_ == structure && view_) return &*view_;
    missed_ = last_miss_ == structure;
    last_miss_ = structure;
    return nullptr;
  }

  /// Keeps `view`, just formed for arrays `structure` after a miss, when that miss was the
  /// second in a row for them: a system whose arrays change from solve to solve (rows
  /// coming and going) copies no view it would not use.
  void offer(const solver::common::ImpulseDynamicSystem& view, std::uint64_t structure) {
    if (structure == 0 || !missed_) return;
    view_.emplace(view);
    structure_ = structure;
  }

private:
  KeptIslandView& forget() {
    view_.reset();
    last_miss_ = 0;
    missed_ = false;
    return *this;
  }

  std::optional<solver::common::ImpulseDynamicSystem> view_;
  std::uint64_t structure_ = 0;
  /// The arrays of the last miss, and whether the miss before it was for them too.
  std::uint64_t last_miss_ = 0;
  bool missed_ = false;
};

}  // namespace tarvensim_core::algorithm::impulse_method
