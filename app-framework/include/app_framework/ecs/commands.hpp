#pragma once

// The deferred-change interface a system gets. Spawning reserves the entity at once
// (so its id can be used right away); everything else is queued and applied after the
// system that queued it.
//
// A custom command is a type with `CommandResult apply(World&)` and a full type name
// (tarven_utils::type_name); a failure is reported under that name. A failing command
// is expected to check before it writes, so that it changes nothing.

#include <string>
#include <utility>

#include "app_framework/ecs/command_queue.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::ecs {

class Commands;

/// Commands aimed at one entity.
class EntityCommands {
public:
  EntityCommands(Commands& commands, Entity entity) : commands_(&commands), entity_(entity) {}
  Entity id() const { return entity_; }

  template <class C>
  EntityCommands& insert(C component);
  template <class C>
  EntityCommands& remove();
  void despawn();

private:
  Commands* commands_;
  Entity entity_;
};

class Commands {
public:
  Commands(World& world, CommandQueue& queue) : world_(&world), queue_(&queue) {}

  template <class... C>
  EntityCommands spawn(C... components) {
    EntityCommands entity(*this, world_->spawn_empty());
    (entity.insert(std::move(components)), ...);
    return entity;
  }
  EntityCommands entity(Entity entity) { return EntityCommands(*this, entity); }

  template <class R>
  void insert_resource(R value) {
    push("insert_resource", [value = std::move(value)](World& world) mutable -> CommandResult {
      world.insert_resource(std::move(value));
      return {};
    });
  }
  template <class R>
  void remove_resource() {
    push("remove_resource", [](World& world) -> CommandResult {
      world.remove_resource<R>();
      return {};
    });
  }

  /// Queues a custom command, reported under its full type name.
  template <class Command>
  void queue(Command command) {
    push(std::string(tarven_utils::type_name<Command>()),
         [command = std::move(command)](World& world) mutable -> CommandResult { return command.apply(world); });
  }

  void push(std::string name, CommandQueue::Apply apply) { queue_->push(std::move(name), std::move(apply)); }

private:
  World* world_;
  CommandQueue* queue_;
};

template <class C>
EntityCommands& EntityCommands::insert(C component) {
  commands_->push("insert", [e = entity_, component = std::move(component)](World& world) mutable -> CommandResult {
    if (!world.is_alive(e)) return std::unexpected(World::missing_entity_text("insert a component into", e));
    world.insert(e, std::move(component));
    return {};
  });
  return *this;
}

template <class C>
EntityCommands& EntityCommands::remove() {
  commands_->push("remove", [e = entity_](World& world) -> CommandResult {
    world.remove<C>(e);
    return {};
  });
  return *this;
}

inline void EntityCommands::despawn() {
  commands_->push("despawn", [e = entity_](World& world) -> CommandResult {
    world.despawn(e);
    return {};
  });
}

}  // namespace app_framework::ecs
