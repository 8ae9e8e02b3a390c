#include "tarvensim/plugins/frame/frame_data.hpp"

namespace tarvensim::plugins::frame {

void FrameData::update_frame_cost(float cost) {
  float sum = cost + mean_cost * static_cast<float>(step_costs.size());
  step_costs.reserve(kWindow + 1);
  step_costs.push_back(cost);
  if (step_costs.size() > kWindow) {
    const auto leaving = step_costs.begin() + static_cast<std::ptrdiff_t>(step_costs.size() - kWindow);
    for (auto it = step_costs.begin(); it != leaving; ++it) sum -= *it;
    step_costs.erase(step_costs.begin(), leaving);
  }
  last_cost = cost;
  mean_cost = sum / static_cast<float>(step_costs.size());
}

}  // namespace tarvensim::plugins::frame
