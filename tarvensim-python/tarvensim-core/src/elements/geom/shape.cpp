/*
 * Publishes the Python enumeration of shape kinds and converts a descriptor shape kind into it.
 * The conversion returns plain numbers that match positions in the member table, so table and
 * switch must be changed together.
 */
#include "elements/geom/shape.hpp"

#include <array>

#include "binding_kit/enum_class.hpp"

namespace tarvensim_python::elements::geom {

namespace {

using velkora_scene_descriptor::multibody::geom::ShapeType;

// Order counts: `shape_of` returns these positions, counted from 0. Box gives 3, which is Cuboid
// here; a member inserted above it would turn every box into its neighbour.
constexpr std::array<binding_kit::EnumMember, 10> kMembers{{
    {"Sphere", "sphere"},
    {"Cylinder", "cylinder"},
    {"Capsule", "capsule"},
    {"Cuboid", "cuboid"},
    {"Ellipsoid", "ellipsoid"},
    {"InfinitePlane", "infiniteplane"},
    {"HField", "hfield"},
    {"Mesh", "mesh"},
    {"Sdf", "sdf"},
    {"Plane", "plane"},
}};

constexpr const char* kDoc = R"(The source shape type of a high-level geometry.

It describes the geometry as the user wrote it, before compilation lowers it: a
mesh shape may become one or more low-level colliders.

Members: Sphere (sphere shape), Cylinder (cylinder shape), Capsule (capsule shape),
Cuboid (cuboid shape), Ellipsoid (ellipsoid shape), InfinitePlane (infinite plane
shape), HField (height field shape), Mesh (source mesh shape), Sdf (SDF octree
shape), Plane (sized plane shape).
)";

}  // namespace

PyShape shape_of(ShapeType type) {
  switch (type) {
    case ShapeType::Plane: return {9};
    case ShapeType::Sphere: return {0};
    case ShapeType::Capsule: return {2};
    case ShapeType::Cylinder: return {1};
    case ShapeType::Box: return {3};
    case ShapeType::Ellipsoid: return {4};
    case ShapeType::Mesh: return {7};
    case ShapeType::HField: return {6};
    case ShapeType::InfinitePlane: return {5};
    case ShapeType::Sdf: return {8};
  }
  // Reached only by a value outside the listed enumerators, which then reads as Sphere.
  return {0};
}

void add_shape(pybind11::module_& module) {
  binding_kit::add_enum_class<PyShape>(module, "Shape", kDoc, kMembers, true);
}

}  // namespace tarvensim_python::elements::geom
