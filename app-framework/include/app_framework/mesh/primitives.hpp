#pragma once

// Mesh builders. Every primitive is centred on the origin with its axis along +Y,
// wound counter-clockwise seen from outside, with normals and UVs; the builders that
// take a surface texture also generate tangents.

#include <cstdint>
#include <expected>

#include <Eigen/Core>

#include "app_framework/mesh/mesh.hpp"

namespace app_framework::mesh {

/// A box of half extents `half_size`: 24 vertices (4 per face), 36 indices, UV 0…1 per face.
Mesh cuboid(const Eigen::Vector3f& half_size);

/// A sphere from an icosahedron whose edges are split `subdivisions` times (each split
/// quadruples the faces), vertices projected onto the sphere. More than 65 535
/// vertices (past 79 subdivisions) fails with a 32-bit index limit exceeded.
std::expected<Mesh, MeshError> icosphere(float radius, std::uint32_t subdivisions);

/// One quad in the XZ plane, normal +Y, half extents (x, z) = `half_size`, UV (0, 0) at
/// (−x, −z) and (1, 1) at (+x, +z).
Mesh plane(const Eigen::Vector2f& half_size);

struct CapsuleSettings {
  std::uint32_t longitudes = 32;  ///< segments around the axis
  std::uint32_t latitudes = 16;   ///< bands over both hemispheres together (even)
  std::uint32_t rings = 0;        ///< extra rings along the cylinder part
};
/// A cylinder of `half_length` with hemispherical caps of `radius`. V runs from the top
/// (0) to the bottom (1) in proportion to arc length along the profile, so a texture
/// keeps its aspect; U runs once around.
Mesh capsule(float radius, float half_length, const CapsuleSettings& settings = {});

struct CylinderSettings {
  std::uint32_t resolution = 32;  ///< segments around the axis
  std::uint32_t segments = 1;     ///< segments along it
};
/// A capped cylinder of `radius` from y = −half_height to +half_height.
Mesh cylinder(float radius, float half_height, const CylinderSettings& settings = {});

}  // namespace app_framework::mesh
