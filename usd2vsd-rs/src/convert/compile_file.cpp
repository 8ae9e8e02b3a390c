#include "usd2vsd_rs/convert/compile_file.hpp"

#include <fmt/format.h>

#include <utility>

#include "tarven_utils/utf8.hpp"
#include "usd2vsd_rs/convert/pending_schemas.hpp"
#include "usd2vsd_rs/convert/physics_scene.hpp"
#include "usd2vsd_rs/geometry/build_geoms.hpp"
#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "usd2vsd_rs/joint/build_link.hpp"
#include "usd2vsd_rs/joint/resolve_joints.hpp"
#include "usd2vsd_rs/joint/rigid_bodies.hpp"
#include "usd2vsd_rs/material/build_materials.hpp"
#include "velkora_usd_scene/scene_data.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs::convert {

using tarven_utils::text::escape_invalid_utf8;

using velkora_usd_scene::MessageError;

namespace {

/// Steps 4 to 12 of the conversion: everything the graph learns of the stage.
std::expected<void, MessageError> fill_scene_graph(const velkora_usd_scene::UsdStage& stage,
                                                   const std::filesystem::path& path,
                                                   const velkora_usd_scene::UsdSceneData& scene_data,
                                                   graph::SceneGraph& graph,
                                                   diagnostic::ConverterDiagnostics& diagnostics) {
  for (const auto& articulation : scene_data.articulations) {
    if (articulation.filtered_pairs)
      diagnostics.record_unsupported_path(path, articulation.path, "PhysicsFilteredPairsAPI.filteredPairs",
                                          "articulation-level filtered pairs cannot be represented by VSD link pairs");
    graph.add_articulation(articulation);
  }
  auto pending = collect_pending_schemas(stage, path, diagnostics);
  if (!pending) return std::unexpected(pending.error());
  if (auto bodies = joint::resolve_rigid_bodies(path, std::move(pending->bodies), graph, diagnostics); !bodies)
    return bodies;
  if (auto joints = joint::resolve_joints(path, std::move(pending->joints), graph, diagnostics); !joints) return joints;
  if (auto materials = material::build_materials(std::move(pending->materials), graph); !materials) return materials;
  if (auto geoms = geometry::build_geoms(stage, path, std::move(pending->geometries), graph, diagnostics); !geoms)
    return geoms;
  graph.validate_collision_ignore_link_pairs(path, diagnostics);
  return {};
}

/// Steps 3 to 19: the stage converted, its composition diagnostics left to the caller.
std::expected<CompiledUsd, MessageError> convert_stage(const velkora_usd_scene::UsdStage& stage,
                                                       const std::filesystem::path& path) {
  CompiledUsd compiled;
  diagnostic::ConverterDiagnostics& diagnostics = compiled.converter_diagnostics;
  graph::SceneGraph graph;
  velkora_usd_scene::UsdSchemaReadContext context;

  auto scene_data = velkora_usd_scene::UsdSceneData::read(stage, context);
  if (!scene_data) return std::unexpected(scene_data.error());
  diagnostics.record_schema_context(path, context);
  if (auto filled = fill_scene_graph(stage, path, *scene_data, graph, diagnostics); !filled)
    return std::unexpected(filled.error());

  velkora_scene_descriptor::World& world = compiled.world;
  world.name = "";
  // The graph's lists move into the World; the link tree below reads only its maps.
  world.assets = std::move(graph.assets);
  world.actuators = std::move(graph.actuators);
  world.source_path = path;
  collect_physics_scene(*scene_data, world);
  for (const graph::LinkPair& pair : graph.get_collision_ignore_link_pairs())
    world.collision_ignores.link_pairs.push_back({std::string(pair[0]), std::string(pair[1])});
  world.equality_constraint_set.welds = std::move(graph.welds);

  auto bodies = joint::build_root_bodies(stage, graph);
  if (!bodies) return std::unexpected(bodies.error());
  world.hierarchy.bodies = std::move(*bodies);
  world.hierarchy.geoms = std::move(graph.world_geoms);

  if (auto valid = world.validate_structure(); !valid) return std::unexpected(MessageError{valid.error()});
  if (auto valid = world.validate_gaussian_splat_references(); !valid)
    return std::unexpected(MessageError{valid.error()});
  diagnostics.emit_logs();
  return compiled;
}

/// A conversion that fails on a stage that did not compose as written names the first
/// composition error too: the failure is often its consequence (a joint whose body was
/// in a layer that could not be read).
MessageError with_composition_errors(MessageError error,
                                     const std::vector<velkora_usd_scene::UsdDiagnostic>& composition) {
  if (composition.empty()) return error;
  error.text += fmt::format("; the stage did not compose as written ({} composition error{}, the first {}: {})",
                            composition.size(), composition.size() == 1 ? "" : "s", composition.front().kind,
                            composition.front().message);
  return error;
}

}  // namespace

std::expected<CompiledUsd, MessageError> compile_file(const std::filesystem::path& path) {
  auto stage = velkora_usd_scene::UsdStage::open(path);
  if (!stage) return std::unexpected(stage.error());
  std::vector<velkora_usd_scene::UsdDiagnostic> composition = stage->diagnostics();
  auto compiled = convert_stage(*stage, path);
  if (!compiled) {
    // Names and tokens quoted from the stage are shown as text whatever their bytes.
    MessageError error = with_composition_errors(std::move(compiled.error()), composition);
    return std::unexpected(MessageError{escape_invalid_utf8(error.text)});
  }
  compiled->diagnostics = std::move(composition);
  return compiled;
}

}  // namespace usd2vsd_rs::convert
