/*
 * Maintains a running mean over the latest kWindow frame costs, replacing the oldest sample once
 * the window is full.
 */
#include "tarvensim/plugins/frame/frame_data.hpp"

namespace tarvensim::plugins::frame {

void FrameData::update_frame_cost(float cost) {
  float sum = cost + mean_cost * static_cast<float>(count_);
  std::uint32_t slot = count_;
  if (count_ == kWindow) {
    sum -= costs_[oldest_];
    slot = oldest_;
    oldest_ = oldest_ + 1 == kWindow ? 0 : oldest_ + 1;
  } else {
    ++count_;
  }
  costs_[slot] = cost;
  // With this second copy, a full window reads contiguously from oldest_.
  costs_[slot + kWindow] = cost;
  last_cost = cost;
  mean_cost = sum / static_cast<float>(count_);
}

}  // namespace tarvensim::plugins::frame
