/*
 * Keeps a queue of samples per metric name, oldest first, dropping from the front to stay within
 * capacity.
 */
#include "render_toolkit/ui/profiler/draw_cache.hpp"

namespace render_toolkit::ui::profiler {

void DrawCache::push(std::string_view name, MetricSample sample) {
  auto found = histories.find(name);
  if (found == histories.end()) found = histories.emplace(std::string(name), std::deque<MetricSample>{}).first;
  std::deque<MetricSample>& history = found->second;
  // The name is registered even at capacity 0, and leaving here avoids pop_front on an empty
  // queue.
  if (capacity == 0) return;
  if (history.size() >= capacity) history.pop_front();
  history.push_back(sample);
}

void DrawCache::resize() {
  for (auto& [name, history] : histories) {
    while (history.size() > capacity) history.pop_front();
    history.shrink_to_fit();
  }
}

}  // namespace render_toolkit::ui::profiler
