#pragma once

#include <memory>
#include <string_view>

#include "tarven_utils/any.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_builder.hpp"
#include "tarvensim_core/pipeline/plugin_set/generic_plugin_set.hpp"
#include "tarvensim_core/pipeline/union/union_context.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

/// What a plug-in works with while `BuildImplicitDampingForce` collects the
/// step's dampers.
struct ImplicitDampingContext {
  const model::Model& model;
  data::InstanceState& world;
  ImplicitDampingForceBuilder& builder;
};

/// A contributor of implicit dampers (joint damping, tendon dampers, actuator
/// damping). A damper coupling several articulations must unite them in both
/// forests in `build_effective_mass_group`, so that its row lies in one group.
/// Plug-in objects live in the model and keep no per-step state.
/// Implementations derive from `anyset::Storable<Plugin, ImplicitDampingForcePlugin>`.
class ImplicitDampingForcePlugin : public tarven_utils::any::AsAny {
public:
  virtual anyset::TypeId type_id() const = 0;
  virtual std::unique_ptr<ImplicitDampingForcePlugin> clone_box() const = 0;

  /// "unnamed" unless overridden.
  virtual std::string_view name() const { return "unnamed"; }
  /// Whether the plug-in takes part in the steps of `model`.
  virtual bool is_active(const model::Model& model) const = 0;
  /// Appends the plug-in's rows through `ctx.builder`.
  virtual void build_implicit_damping_forces(ImplicitDampingContext& ctx) const = 0;
  /// Unites the articulations any one of its rows touches, in both forests (UnionStage).
  virtual void build_effective_mass_group(union_::UnionContext& ctx) const = 0;
};

using ImplicitDampingForcePluginSet = plugin_set::GenericPluginSet<ImplicitDampingForcePlugin>;

}  // namespace tarvensim_core::pipeline::implicit_damping_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePlugin,
                 "tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePlugin");
