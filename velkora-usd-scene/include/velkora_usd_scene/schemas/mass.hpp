#pragma once

#include <array>
#include <expected>
#include <optional>

#include "velkora_usd_scene/schema_reader.hpp"

namespace velkora_usd_scene {

/// The mass properties of a prim with PhysicsMassAPI. A value equal to the schema's
/// "not specified" value (0 for mass, density, and an all-zero inertia or axes; any
/// non-finite component for the centre of mass) is absent.
struct UsdPhysicsMass {
  using View = UsdSingleApplyApiView<"PhysicsMassAPI">;

  std::optional<double> mass{};
  std::optional<double> density{};
  std::optional<std::array<double, 3>> center_of_mass{};
  std::optional<std::array<double, 3>> diagonal_inertia{};
  /// Real part first (w, x, y, z), as authored.
  std::optional<std::array<double, 4>> principal_axes{};

  bool operator==(const UsdPhysicsMass&) const = default;

  static std::expected<UsdPhysicsMass, MessageError> read_api_schema_view(const View& view, UsdSchemaReadContext&);
};

}  // namespace velkora_usd_scene
