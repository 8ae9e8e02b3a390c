#pragma once

// A client state whose changes travel as a copy of the whole value: setters write the
// value and mark it changed; the next flush takes one command with a copy and clears
// the mark, so any number of changes between two syncs send one command.

#include <concepts>
#include <memory>
#include <utility>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::command {

/// A value the service applies as a whole.
template <class T>
concept TrackedData = std::copy_constructible<T> && requires(const T& value, app_framework::ecs::World& world) {
  value.apply_sync(world);
};

/// Carries a copy of a tracked value to the service.
template <TrackedData T>
class TrackedSyncCmd final : public SyncCommand {
public:
  explicit TrackedSyncCmd(T value) : value_(std::move(value)) {}
  void apply(app_framework::ecs::World& world) && override { value_.apply_sync(world); }
  const T& value() const { return value_; }

private:
  T value_;
};

template <TrackedData T>
class Tracked {
public:
  explicit Tracked(T value) : value_(std::move(value)) {}

  const T& value() const { return value_; }
  /// Write access to the value; marks it changed.
  T& modify() {
    changed_ = true;
    return value_;
  }
  bool changed() const { return changed_; }
  void mark_changed() const { changed_ = true; }

  /// A command with a copy of the value when it changed since the last take, else null;
  /// clears the mark.
  std::unique_ptr<TrackedSyncCmd<T>> take_sync_command() const {
    if (!std::exchange(changed_, false)) return nullptr;
    return std::make_unique<TrackedSyncCmd<T>>(value_);
  }

private:
  T value_;
  mutable bool changed_ = false;
};

}  // namespace tarven_render::command

template <class T>
struct tarven_utils::TypeName<tarven_render::command::Tracked<T>>
    : tarven_utils::GenericTypeName<"tarven_render::command::Tracked", T> {};
