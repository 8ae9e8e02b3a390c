#include "tarvensim/plugins/frame/frame_data.hpp"

namespace tarvensim::plugins::frame {

void FrameData::update_frame_cost(float cost) {
  float sum = cost + mean_cost * static_cast<float>(step_costs.size());
  step_costs.push_back(cost);
  while (step_costs.size() > kWindow) {
    sum -= step_costs.front();
    step_costs.pop_front();
  }
  last_cost = cost;
  mean_cost = sum / static_cast<float>(step_costs.size());
}

}  // namespace tarvensim::plugins::frame
