#pragma once

// Per-world step counter and step-cost statistics.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim::plugins::frame {

/// The frame counter of a world and the wall-clock cost of its latest steps, over
/// a window of the last 60 steps. Created on a world's first step (or keyframe with
/// a time); a fresh one is all zero.
class FrameData final : public tarvensim_core::anyset::Storable<FrameData, tarvensim_core::plugin::AnyData> {
public:
  static constexpr std::size_t kWindow = 60;

  /// Records one step cost (seconds). The running sum is carried as mean × count:
  /// sum = cost + mean · n, minus the entry that leaves the window.
  void update_frame_cost(float cost);

  /// Costs of the most recent steps, oldest first.
  std::span<const float> step_costs() const { return {costs_.data() + oldest_, count_}; }

  /// When the step in progress started.
  std::optional<std::chrono::steady_clock::time_point> step_start;
  std::uint32_t frame = 0;
  float last_cost = 0.0f;
  float mean_cost = 0.0f;

private:
  /// The window as a ring, each cost stored twice, kWindow apart, so that the window
  /// is always one run from its oldest entry: a step writes two floats and moves none.
  std::array<float, 2 * kWindow> costs_{};
  std::uint32_t oldest_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace tarvensim::plugins::frame

TARVEN_TYPE_NAME(tarvensim::plugins::frame::FrameData, "tarvensim::plugins::frame::FrameData");
