/*
 * Guards the filter with a reader-writer lock: checks on many threads run together, while a reload
 * waits for them and replaces the filter whole.
 */
#include "tarven_log/filter/reloadable_filter.hpp"

#include <mutex>

namespace tarven_log::filter {

ReloadableFilter::ReloadableFilter(Filter filter) : current_(std::move(filter)) {}

bool ReloadableFilter::enabled(const Metadata& metadata) const {
  const std::shared_lock lock(lock_);
  return current_.enabled(metadata.level, metadata.target);
}

void ReloadableFilter::reload(Filter filter) {
  const std::unique_lock lock(lock_);
  current_ = std::move(filter);
}

}  // namespace tarven_log::filter
