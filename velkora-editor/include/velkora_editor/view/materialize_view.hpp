#pragma once

// Turns one view declaration into the entity that carries its components, and records
// which entity belongs to which ViewId. Every check runs before the spawn: a failure
// leaves the world and the binding table as they were.

#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "velkora_editor/view/view_id.hpp"
#include "velkora_editor/view/view_identity.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace velkora_editor::view {

/// ViewId → the entity materialising it; none once that entity has gone.
using BindingTable = std::unordered_map<ViewId, std::optional<app_framework::ecs::Entity>>;

struct UnknownIdentity {
  ViewIdentity identity;
};
struct AlreadyMaterialized {
  ViewId id;
  app_framework::ecs::Entity entity;
};
struct MissingTypeRegistration {
  std::string component;
};
struct MissingReflectComponent {
  std::string component;
};

class MaterializeViewError {
 public:
  using Case = std::variant<UnknownIdentity, AlreadyMaterialized, MissingTypeRegistration, MissingReflectComponent>;
  MaterializeViewError(Case error) : case_(std::move(error)) {}

  const Case& get() const { return case_; }
  /// "View identity `{}` is not registered", "ViewId `{}` is already bound to {}",
  /// "View Component `{}` is not registered", "View Component `{}` does not provide
  /// ReflectComponent".
  std::string message() const;
  /// The case with its fields: "UnknownIdentity(ViewIdentity(…))", "AlreadyMaterialized
  /// { id: ViewId(…), entity: … }", "MissingTypeRegistration { component: \"…\" }".
  std::string debug_text() const;

 private:
  Case case_;
};

/// Spawns the declaration's entity with its components and a ViewVisibility(true)
/// unless it brings one, and binds its id to it. Refuses an identity the world's
/// ViewRegistry lacks, an id bound to a live entity, and components the app's type
/// registry does not know or cannot insert (the first such in the list's order).
std::expected<app_framework::ecs::Entity, MaterializeViewError> materialize_view(const workspace::ViewLeaf& declaration,
                                                                                 app_framework::ecs::World& world,
                                                                                 BindingTable& bindings);

}  // namespace velkora_editor::view
