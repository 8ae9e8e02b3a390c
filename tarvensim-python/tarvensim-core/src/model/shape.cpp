/*
 * Registers the Python enumeration `Shape` from a constant table of names.
 */
#include "model/shape.hpp"

#include <array>

#include "binding_kit/enum_class.hpp"

namespace tarvensim_python::model {

namespace {

// Empty type that only selects this enumeration's instantiation of `add_enum_class`.
struct ShapeTag {};

// Order matters: entries carry no number, and the docstring promises 0 for Sphere up to 9 for
// Plane. The size is explicit, so an eleventh entry needs it raised to compile.
constexpr std::array<binding_kit::EnumMember, 10> kShapes{{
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

constexpr const char* kShapeDoc = R"(The source shape type of a high-level geometry.

It describes the user-facing geometry before compile-time lowering; a mesh
high-level shape may lower to one or more low-level runtime collider shapes.
Members: Sphere, Cylinder, Capsule, Cuboid, Ellipsoid, InfinitePlane, HField,
Mesh (source mesh), Sdf (SDF octree) and Plane (sized plane), values 0 to 9.
)";

}  // namespace

void add_shape(pybind11::module_& module) {
  binding_kit::add_enum_class<ShapeTag>(module, "Shape", kShapeDoc, kShapes, true);
}

}  // namespace tarvensim_python::model
