#pragma once

// Asset ids and handles. An id is a slot index and its generation, typed by the asset,
// or a UUID the program fixes for an asset it inserts itself (a built-in texture or
// font, reachable by a constant weak handle before and after it is in).
// A strong handle keeps its asset alive: handles made from one share a count, and when
// the last is dropped the id goes to its store's drop queue, so the store removes the
// asset at its next `track_drops`. A weak handle only names the asset.

#include <compare>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace app_framework::asset {

struct AssetIndex {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  auto operator<=>(const AssetIndex&) const = default;
};

/// 128 bits; all zero names no asset (an id by index).
struct AssetUuid {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool is_nil() const { return high == 0 && low == 0; }
  auto operator<=>(const AssetUuid&) const = default;
};

template <class T>
struct AssetId {
  AssetIndex index;
  AssetUuid uuid{};

  static AssetId from_uuid(AssetUuid uuid) { return {{}, uuid}; }
  bool is_uuid() const { return !uuid.is_nil(); }
  auto operator<=>(const AssetId&) const = default;
};

/// Ids whose last strong handle was dropped, waiting for their store (any thread).
class DropQueue {
public:
  void push(AssetIndex index) {
    std::lock_guard lock(mutex_);
    dropped_.push_back(index);
  }
  std::vector<AssetIndex> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(dropped_, {});
  }

private:
  std::mutex mutex_;
  std::vector<AssetIndex> dropped_;
};

/// Shared by every strong handle of one asset; its end is the drop.
struct StrongHandle {
  AssetIndex index;
  std::shared_ptr<DropQueue> drops;
  StrongHandle(AssetIndex i, std::shared_ptr<DropQueue> d) : index(i), drops(std::move(d)) {}
  ~StrongHandle() { drops->push(index); }
  StrongHandle(const StrongHandle&) = delete;
  StrongHandle& operator=(const StrongHandle&) = delete;
};

template <class T>
class Handle {
public:
  Handle() = default;
  static Handle weak(AssetId<T> id) { return Handle(id, nullptr); }
  /// The weak handle of the asset inserted under `uuid`.
  static Handle weak_from_uuid(AssetUuid uuid) { return weak(AssetId<T>::from_uuid(uuid)); }
  static Handle strong(std::shared_ptr<StrongHandle> strong) {
    const AssetId<T> id{strong->index};
    return Handle(id, std::move(strong));
  }

  AssetId<T> id() const { return id_; }
  bool is_strong() const { return strong_ != nullptr; }
  Handle weak_copy() const { return weak(id_); }
  /// How many strong handles share this asset (0 for a weak handle).
  long strong_count() const { return strong_.use_count(); }

  bool operator==(const Handle& other) const { return id_ == other.id_; }
  auto operator<=>(const Handle& other) const { return id_ <=> other.id_; }

private:
  Handle(AssetId<T> id, std::shared_ptr<StrongHandle> strong) : id_(id), strong_(std::move(strong)) {}
  AssetId<T> id_{};
  std::shared_ptr<StrongHandle> strong_;
};

}  // namespace app_framework::asset
