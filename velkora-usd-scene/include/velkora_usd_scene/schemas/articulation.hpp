#pragma once

// Articulation roots with their PhysX settings, and filtered collision pairs.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velkora_usd_scene/schema_reader.hpp"

namespace velkora_usd_scene {

/// The targets of "physics:filteredPairs" on a prim with PhysicsFilteredPairsAPI, in the
/// relationship's order.
struct UsdPhysicsFilteredPairs {
  using View = UsdSingleApplyApiView<"PhysicsFilteredPairsAPI">;

  std::vector<std::string> targets{};

  bool operator==(const UsdPhysicsFilteredPairs&) const = default;

  static std::expected<UsdPhysicsFilteredPairs, MessageError> read_api_schema_view(const View& view,
                                                                                   UsdSchemaReadContext&);
};

/// A prim with PhysxArticulationAPI applied.
using PhysxArticulationApiView = UsdSingleApplyApiView<"PhysxArticulationAPI">;

/// The PhysX settings of an articulation root, each absent when not authored.
struct PhysxArticulationApi {
  using View = PhysxArticulationApiView;

  std::optional<bool> articulation_enabled{};
  std::optional<std::int64_t> solver_position_iteration_count{};
  std::optional<std::int64_t> solver_velocity_iteration_count{};
  std::optional<double> sleep_threshold{};
  std::optional<double> stabilization_threshold{};
  std::optional<bool> enabled_self_collisions{};

  bool operator==(const PhysxArticulationApi&) const = default;

  static std::expected<PhysxArticulationApi, MessageError> read_api_schema_view(const View& view,
                                                                                UsdSchemaReadContext&);
};

/// A prim with PhysicsArticulationRootAPI applied.
struct UsdPhysicsArticulation {
  /// The path the reader was called with.
  std::string path{};
  std::optional<PhysxArticulationApi> physx_articulation{};
  std::optional<UsdPhysicsFilteredPairs> filtered_pairs{};

  bool operator==(const UsdPhysicsArticulation&) const = default;

  /// None when the prim is no articulation root. Records nothing in the context.
  static SchemaRead<UsdPhysicsArticulation> read(const UsdStage& stage, std::string_view path,
                                                 UsdSchemaReadContext& context);
};

}  // namespace velkora_usd_scene
