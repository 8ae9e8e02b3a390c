#pragma once

#include <cstddef>

#include "velkora_profiler/bounded_queue.hpp"
#include "velkora_profiler/custom_metric.hpp"

namespace velkora_profiler::custom_metrics::enable {

/// The process-wide store of timing samples; producers force-push, the profiler
/// panel pops. It lives until the process ends.
using MetricsCache = BoundedQueue<CustomMetric>;

/// The cache, created with capacity 10000 by the first call of any of these.
MetricsCache& get_metrics_cache();

/// The same as `get_metrics_cache`, under the name consumers use.
MetricsCache& drain_metrics_cache();

/// The cache, created with `capacity` if it does not exist yet; otherwise the
/// argument is ignored. Creating it with capacity 0 faults with
/// "capacity must be non-zero".
MetricsCache& get_or_init_metrics_cache(std::size_t capacity);

}  // namespace velkora_profiler::custom_metrics::enable
