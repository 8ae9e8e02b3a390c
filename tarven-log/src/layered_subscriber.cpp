/*
 * Passes events through layers in the order they were added. One refusing layer disables an event
 * for all, and `event` relies on the caller having asked `enabled`.
 */
#include "tarven_log/layered_subscriber.hpp"

#include <algorithm>

namespace tarven_log {

LayeredSubscriber LayeredSubscriber::with(std::shared_ptr<Layer> layer) && {
  layers_.push_back(std::move(layer));
  return std::move(*this);
}

bool LayeredSubscriber::enabled(const Metadata& metadata) const {
  return std::ranges::all_of(layers_, [&](const auto& layer) { return layer->enabled(metadata); });
}

void LayeredSubscriber::event(const Event& event) {
  for (const auto& layer : layers_) layer->on_event(event);
}

}  // namespace tarven_log
