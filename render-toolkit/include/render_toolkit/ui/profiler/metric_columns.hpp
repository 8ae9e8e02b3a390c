#pragma once

// The config window's list of metric names: those containing the filter, in byte order,
// in columns of ten.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render_toolkit/ui/profiler/draw_cache.hpp"

namespace render_toolkit::ui::profiler {

inline constexpr std::size_t NAMES_PER_COLUMN = 10;

/// The metric names of `cache` that contain `filter` (plain, case-sensitive), ascending.
std::vector<std::string_view> shown_metric_names(const DrawCache& cache, std::string_view filter);

/// `names` in n / 10 + 1 columns of ten, in order; the last column may be short or empty.
std::vector<std::vector<std::string_view>> metric_columns(std::span<const std::string_view> names);

}  // namespace render_toolkit::ui::profiler
