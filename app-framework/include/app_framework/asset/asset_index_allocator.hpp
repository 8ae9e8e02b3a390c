#pragma once

// Hands out the ids of one asset store from any thread: the asset server reserves
// handles for loads (also from its loaders' tasks) while systems hold the store. An
// index comes back for reuse under its next generation once the store released it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app_framework/asset/handle.hpp"

namespace app_framework::asset {

class AssetIndexAllocator {
public:
  AssetIndex reserve() {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      const std::uint32_t index = free_.back();
      free_.pop_back();
      reserved_[index] = true;
      return {index, generations_[index]};
    }
    generations_.push_back(0);
    reserved_.push_back(true);
    return {static_cast<std::uint32_t>(generations_.size() - 1), 0};
  }
  template <class T>
  Handle<T> reserve_handle() {
    return Handle<T>::strong(std::make_shared<StrongHandle>(reserve(), drops_));
  }
  bool is_reserved(AssetIndex index) const {
    std::lock_guard lock(mutex_);
    return index.index < generations_.size() && generations_[index.index] == index.generation &&
           reserved_[index.index];
  }
  /// Frees a reserved index for reuse under the next generation; false when `index` is
  /// not the reserved one (already released).
  bool release(AssetIndex index) {
    std::lock_guard lock(mutex_);
    if (index.index >= generations_.size() || generations_[index.index] != index.generation ||
        !reserved_[index.index])
      return false;
    reserved_[index.index] = false;
    ++generations_[index.index];
    free_.push_back(index.index);
    return true;
  }
  /// Where strong handles report their end.
  const std::shared_ptr<DropQueue>& drops() const { return drops_; }

private:
  mutable std::mutex mutex_;
  std::vector<std::uint32_t> generations_;
  std::vector<bool> reserved_;
  std::vector<std::uint32_t> free_;
  std::shared_ptr<DropQueue> drops_ = std::make_shared<DropQueue>();
};

}  // namespace app_framework::asset
