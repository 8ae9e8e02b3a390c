#pragma once

// Per-world step counter and step-cost statistics.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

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
  /// sum = cost + mean · n, minus every entry that leaves the window.
  void update_frame_cost(float cost);

  /// Costs of the most recent steps, oldest first. Room for the window and one more
  /// is reserved on the first update, so that steps never allocate for it.
  std::vector<float> step_costs;
  /// When the step in progress started.
  std::optional<std::chrono::steady_clock::time_point> step_start;
  std::uint32_t frame = 0;
  float last_cost = 0.0f;
  float mean_cost = 0.0f;
};

}  // namespace tarvensim::plugins::frame

TARVEN_TYPE_NAME(tarvensim::plugins::frame::FrameData, "tarvensim::plugins::frame::FrameData");
