/*
 * Turns one URDF collision or visual into a scene geometry. Both compile_geom overloads go through
 * placed, which sets shape, name and pose in single precision, and then add what differs: visuals
 * carry a material and a zero collision mask, collisions no material and a mask of ones. Mesh
 * shapes also register their file in the shared asset table passed in by the caller.
 */
#include "urdf2vsd/convert/geom.hpp"

#include <velkora_math/unit_quat.hpp>

namespace urdf2vsd::convert::geom {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;

// URDF's rpy means roll, pitch, yaw about fixed axes, which equals Rz(yaw) * Ry(pitch) * Rx(roll).
// The angles are therefore handed over in reverse, z first; swapping them would misplace
// geometries, joints and inertials alike.
Eigen::Quaternionf rotation_of(const Eigen::Vector3d& rpy) {
  return velkora_math::UnitQuatExt::from_euler(velkora_math::EulerOrder::ZYX, static_cast<float>(rpy.z()),
                                               static_cast<float>(rpy.y()), static_cast<float>(rpy.x()));
}

namespace {

void set_shape(Geometry& geometry, const urdf::Geometry& shape, vsd::assets::AssetSpecs& assets) {
  // URDF gives full lengths and the scene takes half ones, while radii stay as they are: a box of
  // 2 x 4 x 6 becomes (1, 2, 3), a cylinder of radius 0.5 and length 2 becomes (0.5, 1, 0).
  const auto half = [](double v) { return static_cast<float>(v / 2.0); };
  if (const auto* box = std::get_if<urdf::Box>(&shape)) {
    geometry.shape = ShapeType::Box;
    geometry.size = {half(box->size.x()), half(box->size.y()), half(box->size.z())};
  } else if (const auto* cylinder = std::get_if<urdf::Cylinder>(&shape)) {
    geometry.shape = ShapeType::Cylinder;
    geometry.size = {static_cast<float>(cylinder->radius), half(cylinder->length), 0.0f};
  } else if (const auto* capsule = std::get_if<urdf::Capsule>(&shape)) {
    geometry.shape = ShapeType::Capsule;
    geometry.size = {static_cast<float>(capsule->radius), half(capsule->length), 0.0f};
  } else if (const auto* sphere = std::get_if<urdf::Sphere>(&shape)) {
    geometry.shape = ShapeType::Sphere;
    geometry.size = {static_cast<float>(sphere->radius), 0.0f, 0.0f};
  } else {
    // The last branch assumes a mesh: std::get throws for another alternative, so a new shape type
    // needs its own branch above.
    const auto& mesh = std::get<urdf::Mesh>(shape);
    geometry.shape = ShapeType::Mesh;
    geometry.size = {0.0f, 0.0f, 0.0f};
    geometry.mesh = mesh.filename;
    // The scale sits on the geometry and not on the shared asset, so two geometries can use one
    // file at different sizes.
    if (mesh.scale) geometry.mesh_scale = mesh.scale->cast<float>();
    // The first geometry that names a file defines its asset; later ones share it.
    if (!assets.meshes.contains(mesh.filename)) {
      vsd::mesh::MeshAsset asset{vsd::mesh::MeshPath{mesh.filename, {}}, {}, vsd::mesh::MeshCollisionCookPolicy::Default};
      (void)assets.add_mesh(mesh.filename, std::move(asset));
    }
  }
}

Geometry placed(const std::optional<std::string>& name, const urdf::Pose& origin, const urdf::Geometry& shape,
                vsd::assets::AssetSpecs& assets) {
  Geometry geometry;
  set_shape(geometry, shape, assets);
  geometry.name = name;
  geometry.position = origin.xyz.cast<float>();
  geometry.orientation = rotation_of(origin.rpy);
  return geometry;
}

}  // namespace

Geometry compile_geom(const urdf::Collision& collision, vsd::assets::AssetSpecs& assets) {
  Geometry geometry = placed(collision.name, collision.origin, collision.geometry, assets);
  geometry.visual = {std::nullopt, std::nullopt, 3};
  geometry.collision_mask = {1, 1};
  return geometry;
}

Geometry compile_geom(const urdf::Visual& visual, const std::optional<std::string>& material,
                      vsd::assets::AssetSpecs& assets) {
  Geometry geometry = placed(visual.name, visual.origin, visual.geometry, assets);
  geometry.visual = {material, std::nullopt, 2};
  geometry.collision_mask = {0, 0};
  return geometry;
}

}  // namespace urdf2vsd::convert::geom
