#pragma once

// The world: entities, one sparse set per component type, one resource per type, the
// change tick, the observers and the handler of deferred errors. Inserting and
// removing components runs the type's hooks and required components
// (component_hooks.hpp), then triggers the lifecycle events of lifecycle.hpp.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app_framework/ecs/component_hooks.hpp"
#include "app_framework/ecs/entities.hpp"
#include "app_framework/ecs/error_handler.hpp"
#include "app_framework/ecs/lifecycle.hpp"
#include "app_framework/ecs/mut.hpp"
#include "app_framework/ecs/observer_registry.hpp"
#include "app_framework/ecs/sparse_set.hpp"
#include "app_framework/ecs/type_key.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::ecs {

class World {
public:
  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- entities ---
  Entity spawn_empty() { return entities_.allocate(); }
  template <class... C>
  Entity spawn(C... components) {
    const Entity entity = spawn_empty();
    (insert(entity, std::move(components)), ...);
    return entity;
  }
  bool is_alive(Entity entity) const { return entities_.contains(entity); }
  /// Removes the entity and all its components; warns and returns false when it is gone.
  bool despawn(Entity entity);
  std::size_t entity_count() const { return entities_.count(); }
  std::vector<Entity> entities() const { return entities_.alive(); }

  // --- components ---
  /// Adds or replaces the entity's C; faults when the entity does not exist or C's
  /// check refuses the value.
  template <class C>
  void insert(Entity entity, C value) {
    if (!is_alive(entity)) tarven_utils::fault(missing_entity_text("insert a component into", entity));
    component_hooks::check<C>(*this, entity, value);
    SparseSet<C>& set = storage_or_create<C>();
    const bool is_new = !set.contains(entity);
    if (!is_new) component_hooks::on_replace<C>(*this, entity);
    set.insert(entity, std::move(value), change_tick_);
    if (is_new) {
      insert_required<C>(entity);
      announce<OnAdd<C>>(entity);
    }
    component_hooks::on_insert<C>(*this, entity);
    announce<OnInsert<C>>(entity);
  }
  /// Removes the entity's C; false when it had none.
  template <class C>
  bool remove(Entity entity) {
    if (!has<C>(entity)) return false;
    storage<C>()->announce_removal(observers_, *this, entity);
    return storage<C>()->remove(entity, change_tick_);
  }
  template <class C>
  bool has(Entity entity) const {
    const SparseSet<C>* set = storage<C>();
    return set && set->contains(entity);
  }
  template <class C>
  const C* get(Entity entity) const {
    const SparseSet<C>* set = storage<C>();
    return set ? set->get(entity) : nullptr;
  }
  /// Mutable access stamped with the current tick; empty when the entity has no C.
  template <class C>
  std::optional<Mut<C>> get_mut(Entity entity) {
    SparseSet<C>* set = storage<C>();
    if (!set || !set->contains(entity)) return std::nullopt;
    return Mut<C>(*set->get(entity), *set->ticks_mut(entity), change_tick_, change_tick_);
  }
  template <class C>
  SparseSet<C>* storage() {
    auto it = components_.find(TypeKey::of<C>());
    return it == components_.end() ? nullptr : static_cast<SparseSet<C>*>(it->second.get());
  }
  template <class C>
  const SparseSet<C>* storage() const {
    return const_cast<World*>(this)->storage<C>();
  }

  // --- resources ---
  /// Adds or replaces the resource R.
  template <class R>
  void insert_resource(R value) {
    if (Box<R>* box = resource_box<R>()) {
      box->value = std::move(value);
      box->ticks.changed = change_tick_;
      return;
    }
    resources_[TypeKey::of<R>()] = std::make_unique<Box<R>>(std::move(value), ComponentTicks::fresh(change_tick_));
  }
  /// The resource R, default-constructed first when absent.
  template <class R>
  R& init_resource() {
    if (!contains_resource<R>()) insert_resource(R{});
    return resource_box<R>()->value;
  }
  template <class R>
  bool contains_resource() const {
    return resources_.contains(TypeKey::of<R>());
  }
  template <class R>
  const R* get_resource() const {
    const Box<R>* box = const_cast<World*>(this)->resource_box<R>();
    return box ? &box->value : nullptr;
  }
  template <class R>
  std::optional<Mut<R>> get_resource_mut() {
    Box<R>* box = resource_box<R>();
    if (!box) return std::nullopt;
    return Mut<R>(box->value, box->ticks, change_tick_, change_tick_);
  }
  /// The resource R itself; faults when it is absent.
  template <class R>
  R& resource() {
    Box<R>* box = resource_box<R>();
    if (!box) tarven_utils::fault("Resource does not exist");
    return box->value;
  }
  template <class R>
  std::optional<R> remove_resource() {
    Box<R>* box = resource_box<R>();
    if (!box) return std::nullopt;
    std::optional<R> out(std::move(box->value));
    resources_.erase(TypeKey::of<R>());
    return out;
  }
  /// Calls f(world, Mut<R>) with the resource R taken out of the world, so that f may
  /// use the rest of the world freely; R is put back afterwards, also when f throws
  /// (replacing any R inserted meanwhile). Faults when R is absent.
  template <class R, class F>
  decltype(auto) resource_scope(F&& f) {
    auto found = resources_.find(TypeKey::of<R>());
    if (found == resources_.end()) tarven_utils::fault("Resource does not exist");
    std::unique_ptr<ErasedBox> taken = std::move(found->second);
    resources_.erase(found);
    struct PutBack {
      World& world;
      std::unique_ptr<ErasedBox>& box;
      ~PutBack() { world.resources_[TypeKey::of<R>()] = std::move(box); }
    } put_back{*this, taken};
    Box<R>& box = static_cast<Box<R>&>(*taken);
    return f(*this, Mut<R>(box.value, box.ticks, change_tick_, change_tick_));
  }
  template <class R>
  ComponentTicks* resource_ticks() {
    Box<R>* box = resource_box<R>();
    return box ? &box->ticks : nullptr;
  }

  // --- change detection ---
  Tick change_tick() const { return change_tick_; }
  void increment_change_tick() { ++change_tick_; }
  /// Ends a frame for the removal logs: removals older than the previous frame's end
  /// are forgotten, so a removal stays readable for two frames.
  void clear_trackers();

  // --- observers ---
  ObserverRegistry& observers() { return observers_; }

  // --- deferred errors ---
  void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
  void report_error(std::string_view source, std::string_view message) const { error_handler_(source, message); }

  /// "Could not <action> entity <e> because it does not exist in this World."
  static std::string missing_entity_text(std::string_view action, Entity entity);

private:
  struct ErasedBox {
    virtual ~ErasedBox() = default;
  };
  template <class R>
  struct Box final : ErasedBox {
    Box(R v, ComponentTicks t) : value(std::move(v)), ticks(t) {}
    R value;
    ComponentTicks ticks;
  };

  template <class C>
  void insert_required(Entity entity) {
    if constexpr (requires { typename C::Required; }) {
      [&]<class... R>(std::tuple<R...>*) {
        ((has<R>(entity) ? void() : insert(entity, R{})), ...);
      }(static_cast<typename C::Required*>(nullptr));
    }
  }

  /// Triggers the lifecycle event E aimed at `entity` when anything observes it.
  template <class E>
  void announce(Entity entity) {
    if (!observers_.watches(TypeKey::of<E>())) return;
    const E event;
    observers_.trigger(*this, TypeKey::of<E>(), &event, entity);
  }

  template <class R>
  Box<R>* resource_box() {
    auto it = resources_.find(TypeKey::of<R>());
    return it == resources_.end() ? nullptr : static_cast<Box<R>*>(it->second.get());
  }
  template <class C>
  SparseSet<C>& storage_or_create() {
    auto& slot = components_[TypeKey::of<C>()];
    if (!slot) slot = std::make_unique<SparseSet<C>>();
    return static_cast<SparseSet<C>&>(*slot);
  }

  Entities entities_;
  TypeMap<std::unique_ptr<ErasedSparseSet>> components_;
  TypeMap<std::unique_ptr<ErasedBox>> resources_;
  ObserverRegistry observers_;
  Tick change_tick_ = 1;
  Tick trackers_cleared_at_ = 0;
  ErrorHandler error_handler_ = log_error;
};

}  // namespace app_framework::ecs
