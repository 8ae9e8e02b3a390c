#pragma once

// The client's assets of one kind and what changed in them since the last sync. Each
// change is recorded once per id and sync: many writes between two syncs send one
// update, and an asset added and released before a sync sends nothing.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tarven_render/asset/handle.hpp"
#include "tarven_render/asset/id.hpp"
#include "tarven_utils/channel/channel.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::asset {

enum class ModificationStatus : std::uint8_t { Add = 0, Remove = 1, Update = 2 };

/// Client state.
template <class A>
class AssetSet {
public:
  AssetSet() : AssetSet(tarven_utils::channel::unbounded<DropEvent<A>>()) {}

  /// Stores `asset` under the next id, marked `Add`.
  Handle<A> add(A asset) {
    auto [handle, id] = add_untracked(std::move(asset));
    tracking_[id] = ModificationStatus::Add;
    return handle;
  }
  /// Stores `asset` without marking it: the service hears of it only once it is written.
  std::pair<Handle<A>, Id<A>> add_untracked(A asset) {
    const Id<A> id{next_id_++};
    assets_.emplace(id, std::move(asset));
    return {std::make_shared<const HandleInner<A>>(release_sender_, id), id};
  }

  bool contains(Id<A> id) const { return assets_.contains(id); }
  const A* get(Id<A> id) const {
    const auto found = assets_.find(id);
    return found == assets_.end() ? nullptr : &found->second;
  }
  /// Write access; marks the id `Update` unless it is marked already.
  A* get_mut(Id<A> id) {
    const auto found = assets_.find(id);
    if (found == assets_.end()) return nullptr;
    tracking_.try_emplace(id, ModificationStatus::Update);
    return &found->second;
  }

  /// Forgets the assets whose last handle went: a removal for the service, or nothing
  /// when the service never saw the asset.
  void take_releases() {
    while (auto released = release_receiver_.try_recv()) {
      const Id<A> id = released->id;
      assets_.erase(id);
      const auto marked = tracking_.find(id);
      if (marked != tracking_.end() && marked->second == ModificationStatus::Add) {
        tracking_.erase(marked);
      } else {
        tracking_[id] = ModificationStatus::Remove;
      }
    }
  }
  /// The changes since the last take, in id order, leaving none.
  std::map<Id<A>, ModificationStatus> take_changes() { return std::exchange(tracking_, {}); }

private:
  explicit AssetSet(std::pair<tarven_utils::channel::Sender<DropEvent<A>>, tarven_utils::channel::Receiver<DropEvent<A>>> releases)
      : release_sender_(std::move(releases.first)), release_receiver_(std::move(releases.second)) {}

  tarven_utils::channel::Sender<DropEvent<A>> release_sender_;
  tarven_utils::channel::Receiver<DropEvent<A>> release_receiver_;
  std::map<Id<A>, A> assets_;
  std::map<Id<A>, ModificationStatus> tracking_;
  std::uint64_t next_id_ = 0;
};

}  // namespace tarven_render::asset

template <class A>
struct tarven_utils::TypeName<tarven_render::asset::AssetSet<A>>
    : tarven_utils::GenericTypeName<"tarven_render::asset::AssetSet", A> {};
