#pragma once

// The model modules of the contact pipeline: friction settings and report
// switches (`ContactModel`), and the collision options copied from the scene
// (`CollisionOptions`).

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_broadphase/impls/model/relaxed_flag.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_collision::low::model {

/// How contacts resist sliding and rolling.
enum class FrictionKind : std::uint64_t {
  None = 0,     ///< no sliding or rolling friction rows
  Pyramid = 1,  ///< `friction_count` tangential directions per contact, one row each
  Cone = 2,     ///< a friction cone (refused when the model is compiled)
};

/// A switch read and written like a `bool`, as a relaxed atomic.
using RelaxedFlag = tarvensim_broadphase::impls::model::RelaxedFlag;

/// What the contact stages compute and publish; applied from the next step. The
/// application may flip them between steps while other threads step other worlds
/// of the same model.
struct ReportFlags {
  /// `ComputeContactForces` fills the force and torque arrays.
  RelaxedFlag need_contact_forces = true;
  /// The report stage publishes the force and torque arrays.
  RelaxedFlag contact_forces = false;
  /// The collision stage builds the collider-to-contacts map.
  RelaxedFlag need_contacting_pairs = true;
  /// The report stage publishes the collider-to-contacts map.
  RelaxedFlag contacting_geoms = false;
};

/// The friction settings of a scene's friction model index:
///   0 → (None, 0), 1 → (Cone, 1), 2 … 5 → (Pyramid, index).
struct FrictionSettings {
  FrictionKind kind = FrictionKind::Pyramid;
  std::uint64_t count = 2;
};

/// Why a friction model index cannot be compiled.
enum class FrictionModelError : std::uint8_t {
  AboveFive,       ///< "Friction model does not allowed more than 5!"
  ConeIncomplete,  ///< "Cone Friction model not complete yet!"
};
std::string message(FrictionModelError error);

/// The table above, without refusing the cone (index 1 gives (Cone, 1)); an index
/// above 5 is refused.
std::expected<FrictionSettings, FrictionModelError> friction_settings(std::uint64_t friction_model);

/// The contact pipeline's constants (read-only while stepping, except the report
/// flags, which the application may switch between steps).
class ContactModel final : public tarvensim_core::anyset::Storable<ContactModel, tarvensim_core::plugin::Module> {
public:
  FrictionKind friction_kind = FrictionKind::Pyramid;
  /// Tangential (and rolling) directions per contact for the pyramid kind.
  std::uint64_t friction_count = 2;
  ReportFlags report_flags;
  /// Friction rows add the surface velocities of moving surfaces (conveyors)
  /// filed in `ContactPipelineData::surface_vels`.
  bool surface_velocity = false;

  /// A default `ContactData` and a `ContactReport` with both fields absent.
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> on_require_data_plugins(
      const tarvensim_core::model::Model& model) const override;
};

/// Collision settings copied from the scene's simulation options.
class CollisionOptions final
    : public tarvensim_core::anyset::Storable<CollisionOptions, tarvensim_core::plugin::Module> {
public:
  /// Replaces the margin of every collider pair when present.
  std::optional<float> override_contact_margin;
  std::uint64_t sdf_iterations = 10;
  std::uint64_t sdf_initpoints = 40;
};

}  // namespace tarvensim_collision::low::model

TARVEN_TYPE_NAME(tarvensim_collision::low::model::ContactModel, "tarvensim_collision::low::model::ContactModel");
TARVEN_TYPE_NAME(tarvensim_collision::low::model::CollisionOptions, "tarvensim_collision::low::model::CollisionOptions");
