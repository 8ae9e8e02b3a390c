#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "tarven_utils/any.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::pipeline::explicit_force {

/// What a plug-in works with during one `build_explicit_forces` call. The arrays
/// are the step's `ExplicitForceData`, which is out of the pipeline data's store
/// for the duration of the call (so the plug-in may use that store freely).
struct ExplicitForceContext {
  const model::Model& model;
  tarven_utils::mem::object::ObjectPoolsCell& pools;
  data::InstanceState& world;
  data::PipelineData& pipeline_data;
  /// One generalized force per degree of freedom; plug-ins only add to it.
  std::span<float> forces;
  /// One generalized acceleration per degree of freedom; plug-ins only add to it.
  std::span<float> accelerations;
};

/// A contributor of forces known before the constraint solve (springs, actuator
/// forces, soft limits, tendon springs). Plug-in objects live in the model and are
/// shared read-only by every thread that steps it: they keep no per-step state.
/// Implementations derive from `anyset::Storable<Plugin, ExplicitForcePlugin>`,
/// which gives the first three operations (and the type identity the plug-in set
/// registers them under).
class ExplicitForcePlugin : public tarven_utils::any::AsAny {
public:
  virtual anyset::TypeId type_id() const = 0;
  virtual std::unique_ptr<ExplicitForcePlugin> clone_box() const = 0;

  /// The plug-in's name.
  virtual std::string_view name() const = 0;
  /// Whether the plug-in takes part in the steps of `model`.
  virtual bool is_active(const model::Model& model) const = 0;
  /// Adds the plug-in's terms into `ctx.forces` and `ctx.accelerations`.
  virtual void build_explicit_forces(const ExplicitForceContext& ctx) const = 0;
};

}  // namespace tarvensim_core::pipeline::explicit_force
