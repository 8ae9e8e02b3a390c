#pragma once

// Storage of one component type: a sparse array from entity index to a dense position,
// and dense arrays of owners, values and ticks. Removal swaps the last value into the
// gap, so iteration stays over packed arrays. Each removal is logged with its tick for
// the removed-component readers.

#include <cstdint>
#include <utility>
#include <vector>

#include "app_framework/ecs/component_hooks.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/lifecycle.hpp"
#include "app_framework/ecs/observer_registry.hpp"
#include "app_framework/ecs/tick.hpp"

namespace app_framework::ecs {

/// A removal of a component from an entity (also by despawn), stamped when it happened.
struct Removal {
  Entity entity;
  Tick tick;
};

/// The operations that do not need the component type.
class ErasedSparseSet {
public:
  virtual ~ErasedSparseSet() = default;

  virtual bool contains(Entity entity) const = 0;
  /// Removes the entity's value; false when it had none.
  virtual bool remove(Entity entity, Tick now) = 0;
  virtual std::size_t size() const = 0;
  virtual Entity entity_at(std::size_t dense) const = 0;
  virtual const ComponentTicks* ticks(Entity entity) const = 0;
  /// Runs the stored type's removal hooks for `entity`, then triggers its OnRemove
  /// when anything observes it.
  virtual void announce_removal(ObserverRegistry& observers, World& world, Entity entity) const = 0;

  const std::vector<Removal>& removals() const { return removals_; }
  /// Forgets removals stamped at or before `tick`.
  void forget_removals_until(Tick tick) { std::erase_if(removals_, [&](const Removal& r) { return r.tick <= tick; }); }

protected:
  std::vector<Removal> removals_;
};

template <class T>
class SparseSet final : public ErasedSparseSet {
public:
  /// Stores `value` for `entity`; a new value is stamped added and changed, a
  /// replaced one only changed. Returns whether the value is new.
  bool insert(Entity entity, T value, Tick now) {
    if (const std::uint32_t dense = position(entity); dense != kAbsent) {
      values_[dense] = std::move(value);
      ticks_[dense].changed = now;
      return false;
    }
    if (sparse_.size() <= entity.index) sparse_.resize(entity.index + 1, kAbsent);
    sparse_[entity.index] = static_cast<std::uint32_t>(entities_.size());
    entities_.push_back(entity);
    values_.push_back(std::move(value));
    ticks_.push_back(ComponentTicks::fresh(now));
    return true;
  }

  T* get(Entity entity) {
    const std::uint32_t dense = position(entity);
    return dense == kAbsent ? nullptr : &values_[dense];
  }
  const T* get(Entity entity) const { return const_cast<SparseSet*>(this)->get(entity); }
  ComponentTicks* ticks_mut(Entity entity) {
    const std::uint32_t dense = position(entity);
    return dense == kAbsent ? nullptr : &ticks_[dense];
  }

  bool contains(Entity entity) const override { return position(entity) != kAbsent; }
  std::size_t size() const override { return entities_.size(); }
  Entity entity_at(std::size_t dense) const override { return entities_[dense]; }
  const ComponentTicks* ticks(Entity entity) const override {
    return const_cast<SparseSet*>(this)->ticks_mut(entity);
  }

  void announce_removal(ObserverRegistry& observers, World& world, Entity entity) const override {
    component_hooks::on_replace<T>(world, entity);
    component_hooks::on_remove<T>(world, entity);
    if (!observers.watches(TypeKey::of<OnRemove<T>>())) return;
    const OnRemove<T> event;
    observers.trigger(world, TypeKey::of<OnRemove<T>>(), &event, entity);
  }

  bool remove(Entity entity, Tick now) override {
    const std::uint32_t dense = position(entity);
    if (dense == kAbsent) return false;
    const std::uint32_t last = static_cast<std::uint32_t>(entities_.size() - 1);
    if (dense != last) {
      entities_[dense] = entities_[last];
      values_[dense] = std::move(values_[last]);
      ticks_[dense] = ticks_[last];
      sparse_[entities_[dense].index] = dense;
    }
    entities_.pop_back();
    values_.pop_back();
    ticks_.pop_back();
    sparse_[entity.index] = kAbsent;
    removals_.push_back({entity, now});
    return true;
  }

private:
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  std::uint32_t position(Entity entity) const {
    if (entity.index >= sparse_.size()) return kAbsent;
    const std::uint32_t dense = sparse_[entity.index];
    return dense != kAbsent && entities_[dense] == entity ? dense : kAbsent;
  }

  std::vector<std::uint32_t> sparse_;
  std::vector<Entity> entities_;
  std::vector<T> values_;
  std::vector<ComponentTicks> ticks_;
};

}  // namespace app_framework::ecs
