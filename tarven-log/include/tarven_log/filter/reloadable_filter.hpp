#pragma once

#include <shared_mutex>

#include "tarven_log/filter/filter.hpp"
#include "tarven_log/layer.hpp"

namespace tarven_log::filter {

/// The filter layer of the process subscriber, whose filter can be swapped while events
/// are logged on other threads. Every event reads the current filter, so a reload
/// governs every later event. Events share the lock; a reload takes it alone.
class ReloadableFilter final : public Layer {
public:
  explicit ReloadableFilter(Filter filter);

  bool enabled(const Metadata& metadata) const override;

  void reload(Filter filter);

private:
  mutable std::shared_mutex lock_;
  Filter current_;
};

}  // namespace tarven_log::filter
