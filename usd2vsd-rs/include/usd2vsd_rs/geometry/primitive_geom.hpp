#pragma once

// Cubes, spheres, capsules, cylinders and planes as primitive geoms whose half sizes take
// in the prim's scale.

#include <array>
#include <expected>
#include <optional>
#include <string>

#include <Eigen/Geometry>

#include "usd2vsd_rs/graph/scene_graph.hpp"
#include "usd2vsd_rs/util/prim_pose.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/geometry.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs::geometry {

/// The shortest-arc rotation turning +Z (the descriptor's capsule, cylinder and plane
/// axis) onto the USD axis.
Eigen::Quaternionf axis_alignment(velkora_usd_scene::UsdGeomAxis axis);

/// The geom of a primitive with the given shape and half sizes, placed at the relative
/// pose and turned by `relative rotation · alignment`.
velkora_scene_descriptor::multibody::geom::Geometry build_primitive_geom(
    const velkora_usd_scene::UsdGeometry& geometry, std::optional<std::string_view> ancestor,
    const graph::SceneGraph& graph, const util::PrimPose& relative,
    velkora_scene_descriptor::multibody::geom::ShapeType shape, const std::array<float, 3>& half_sizes,
    const Eigen::Quaternionf& alignment);

/// The one geom of a non-mesh geometry, relative to `ancestor` (the world without one).
std::expected<velkora_scene_descriptor::multibody::geom::Geometry, velkora_usd_scene::MessageError> convert_primitive(
    const velkora_usd_scene::UsdStage& stage, const velkora_usd_scene::UsdGeometry& geometry,
    std::optional<std::string_view> ancestor, const graph::SceneGraph& graph);

}  // namespace usd2vsd_rs::geometry
