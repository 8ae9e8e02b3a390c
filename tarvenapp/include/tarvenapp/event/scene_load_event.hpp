#pragma once

// The stages of a scene load, announced in this order, or its failure with a text.

#include <cstdint>
#include <string>
#include <variant>

#include "app_framework/ecs/commands.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::event {

/// Stage k of a load, in the order the loading reaches them (k is the progress
/// overlay's stage number).
enum class SceneLoadStage : std::uint8_t {
  LoadingDescriptor = 0,
  DescriptorLoaded = 1,
  RequestingAssets = 2,
  AssetsLoaded = 3,
  CompilingModel = 4,
  ModelCompiled = 5,
  PreparingEntities = 6,
};

struct SceneLoadFailed {
  std::string text;
  bool operator==(const SceneLoadFailed&) const = default;
};

struct SceneLoadEvent {
  std::variant<SceneLoadStage, SceneLoadFailed> value;
  bool operator==(const SceneLoadEvent&) const = default;
};

/// Queues the trigger of `event`; its observers' commands are applied right after each.
void queue_scene_load_event(app_framework::ecs::Commands& commands, SceneLoadEvent event);

}  // namespace tarvenapp::event

TARVEN_TYPE_NAME(tarvenapp::event::SceneLoadEvent, "tarvenapp::event::SceneLoadEvent");
