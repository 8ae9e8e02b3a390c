#pragma once

#include <cstdint>
#include <optional>

#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method {

/// The view of a one-island system's island as its last solve formed it, for the next
/// solve of the same arrays (`IslandedDynamicSystem::structure_id`). Its spans are the
/// system's own arrays, so a copy or a move of the system starts without one.
class KeptIslandView {
public:
  KeptIslandView() = default;
  KeptIslandView(const KeptIslandView&) noexcept {}
  KeptIslandView(KeptIslandView&&) noexcept {}
  KeptIslandView& operator=(const KeptIslandView&) noexcept {
    view_.reset();
    return *this;
  }
  KeptIslandView& operator=(KeptIslandView&&) noexcept {
    view_.reset();
    return *this;
  }

  /// The view kept for arrays `structure` (none for 0).
  const solver::common::ImpulseDynamicSystem* find(std::uint64_t structure) const {
    return structure != 0 && structure_ == structure && view_ ? &*view_ : nullptr;
  }

  void keep(const solver::common::ImpulseDynamicSystem& view, std::uint64_t structure) {
    view_.emplace(view);
    structure_ = structure;
  }

private:
  std::optional<solver::common::ImpulseDynamicSystem> view_;
  std::uint64_t structure_ = 0;
};

}  // namespace tarvensim_core::algorithm::impulse_method
