#pragma once

// Assets<T>: the store of one asset type, a world resource. Adding gives a strong
// handle; an id may be reserved first (also by another thread, through the store's
// allocator) and filled later. Every change is an event
// (Added, Modified, Removed, Unused once the last strong handle went), collected here
// and written as AssetEvent<T> messages by the asset plug-in's system each frame, which
// also removes the assets whose strong handles are all gone.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_framework/asset/asset_index_allocator.hpp"
#include "app_framework/asset/handle.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::asset {

/// LoadedWithDependencies: the asset server loaded it and every asset it loaded.
enum class AssetEventKind { Added, Modified, Removed, Unused, LoadedWithDependencies };

template <class T>
struct AssetEvent {
  AssetEventKind kind;
  AssetId<T> id;
  bool operator==(const AssetEvent&) const = default;
};

template <class T>
class Assets {
public:
  /// Stores `value` under a new id; the returned handle keeps it alive.
  Handle<T> add(T value) {
    Handle<T> handle = reserve_handle();
    insert(handle.id(), std::move(value));
    return handle;
  }
  /// A strong handle to an id that holds no asset yet (`insert` fills it).
  Handle<T> reserve_handle() { return allocator_->template reserve_handle<T>(); }
  /// The allocator behind `reserve_handle`, which may be shared with other threads.
  const std::shared_ptr<AssetIndexAllocator>& allocator() const { return allocator_; }
  /// Puts `value` under `id` (Added, or Modified when it held one); faults on a stale
  /// id. A UUID id needs no reservation and lives until it is removed.
  void insert(AssetId<T> id, T value) {
    std::optional<T>& place = id.is_uuid() ? by_uuid_[id.uuid] : live_slot(id).value;
    const bool had = place.has_value();
    place = std::move(value);
    events_.push_back({had ? AssetEventKind::Modified : AssetEventKind::Added, id});
  }
  bool contains(AssetId<T> id) const {
    if (id.is_uuid()) return by_uuid_.contains(id.uuid) && by_uuid_.at(id.uuid).has_value();
    return id.index.index < slots_.size() && slots_[id.index.index].generation == id.index.generation &&
           slots_[id.index.index].value.has_value();
  }
  const T* get(AssetId<T> id) const { return contains(id) ? &*place(id) : nullptr; }
  /// Mutable access; counts as a modification.
  T* get_mut(AssetId<T> id) {
    if (!contains(id)) return nullptr;
    events_.push_back({AssetEventKind::Modified, id});
    return &*place(id);
  }
  /// Mutable access that is not an event (for the render world's own bookkeeping).
  T* get_mut_untracked(AssetId<T> id) { return contains(id) ? &*place(id) : nullptr; }
  /// Records that the asset server loaded the asset with its dependencies.
  void note_loaded_with_dependencies(AssetId<T> id) { events_.push_back({AssetEventKind::LoadedWithDependencies, id}); }
  /// Takes the asset out (Removed); the id stays reserved while strong handles live.
  std::optional<T> remove(AssetId<T> id) {
    if (!contains(id)) return std::nullopt;
    std::optional<T> out = std::move(place(id));
    if (id.is_uuid()) by_uuid_.erase(id.uuid);
    else place(id).reset();
    events_.push_back({AssetEventKind::Removed, id});
    return out;
  }
  std::size_t len() const {
    std::size_t n = 0;
    for (const Slot& s : slots_) n += s.value.has_value();
    return n + by_uuid_.size();
  }
  /// Every stored asset's id, in slot order.
  std::vector<AssetId<T>> ids() const {
    std::vector<AssetId<T>> out;
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) out.push_back({{i, slots_[i].generation}});
    for (const auto& [uuid, value] : by_uuid_) out.push_back(AssetId<T>::from_uuid(uuid));
    return out;
  }

  /// Removes the assets whose last strong handle was dropped (Unused, then Removed) and
  /// frees their ids for reuse under the next generation.
  void track_drops() {
    for (AssetIndex index : allocator_->drops()->take()) {
      if (!allocator_->release(index)) continue;
      const AssetId<T> id{index};
      events_.push_back({AssetEventKind::Unused, id});
      if (contains(id)) remove(id);
    }
  }
  std::vector<AssetEvent<T>> take_events() { return std::exchange(events_, {}); }

private:
  struct Slot {
    std::uint32_t generation = 0;
    std::optional<T> value;
  };
  std::optional<T>& place(AssetId<T> id) {
    return id.is_uuid() ? by_uuid_.at(id.uuid) : slots_[id.index.index].value;
  }
  const std::optional<T>& place(AssetId<T> id) const {
    return id.is_uuid() ? by_uuid_.at(id.uuid) : slots_[id.index.index].value;
  }
  Slot& live_slot(AssetId<T> id) {
    if (!allocator_->is_reserved(id.index))
      tarven_utils::fault(fmt::format("Asset id {}v{} of {} is not reserved in its store", id.index.index,
                                      id.index.generation, tarven_utils::type_name<T>()));
    if (slots_.size() <= id.index.index) slots_.resize(id.index.index + 1);
    Slot& slot = slots_[id.index.index];
    if (slot.generation != id.index.generation) slot = Slot{id.index.generation, std::nullopt};
    return slot;
  }

  std::vector<Slot> slots_;
  std::map<AssetUuid, std::optional<T>> by_uuid_;
  std::shared_ptr<AssetIndexAllocator> allocator_ = std::make_shared<AssetIndexAllocator>();
  std::vector<AssetEvent<T>> events_;
};

}  // namespace app_framework::asset
