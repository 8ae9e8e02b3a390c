/*
 * Filters the cached metric names and splits them into columns. The views point at the cache's
 * keys, so they hold only while those entries exist.
 */
#include "render_toolkit/ui/profiler/metric_columns.hpp"

namespace render_toolkit::ui::profiler {

std::vector<std::string_view> shown_metric_names(const DrawCache& cache, std::string_view filter) {
  std::vector<std::string_view> names;
  for (const auto& [name, history] : cache.histories) {
    // An empty filter matches every name.
    if (name.find(filter) != std::string::npos) names.push_back(name);
  }
  return names;
}

std::vector<std::vector<std::string_view>> metric_columns(std::span<const std::string_view> names) {
  // The extra column takes the remainder; it stays empty when the names divide evenly or there are
  // none.
  std::vector<std::vector<std::string_view>> columns(names.size() / NAMES_PER_COLUMN + 1);
  for (std::size_t i = 0; i < names.size(); ++i) columns[i / NAMES_PER_COLUMN].push_back(names[i]);
  return columns;
}

}  // namespace render_toolkit::ui::profiler
