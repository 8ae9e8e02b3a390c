#include "low/low_enums.hpp"

#include <array>

#include "binding_kit/enum_class.hpp"

namespace tarvensim_python::low {

namespace {

struct ColliderShapeTag {};
struct IntegrationTypeTag {};
struct SpringParamsTypeTag {};

// Values 0 to 6 name the same shapes as `Shape`; meshes become hulls or SDF octrees.
constexpr std::array<binding_kit::EnumMember, 9> kColliderShapes{{
    {"Sphere", "sphere"},
    {"Cylinder", "cylinder"},
    {"Capsule", "capsule"},
    {"Cuboid", "cuboid"},
    {"Ellipsoid", "ellipsoid"},
    {"InfinitePlane", "infiniteplane"},
    {"HField", "hfield"},
    {"ConvexHull", "convexhull"},
    {"Sdf", "sdf"},
}};

constexpr std::array<binding_kit::EnumMember, 3> kIntegrationTypes{{
    {"Explicit", "explicit"},
    {"ImplicitVelocity", "implicitvelocity"},
    {"Implicit", "implicit"},
}};

constexpr std::array<binding_kit::EnumMember, 2> kSpringParamsTypes{{
    {"StiffnessDamping", "stiffnessdamping"},
    {"FrequencyDampingRatio", "frequencydampingratio"},
}};

constexpr std::array<binding_kit::EnumMember, 4> kForceTypes{{
    {"Hard", "hard"},
    {"ForceSpring", "forcespring"},
    {"AccelerationSpring", "accelerationspring"},
    {"ImpedanceSpring", "impedancespring"},
}};

constexpr const char* kForceTypeDoc =
    "Enum representing different types of force models.\n\n"
    "This enum defines the types of force models that can be used in the simulation.";

constexpr const char* kSpringParamsTypeDoc =
    "Enum representing different types of spring parameters.\n\n"
    "This enum defines the types of spring parameters that can be used in the simulation.";

constexpr const char* kColliderShapeDoc = R"(The runtime shape type of a low-level collider.

It describes the actual collision geometry used by the low-level runtime:
compile-baked convex hulls are represented explicitly, and source mesh shapes are
not runtime collider shapes. Members: Sphere, Cylinder, Capsule, Cuboid,
Ellipsoid, InfinitePlane, HField, ConvexHull (compile-baked convex hull) and Sdf
(compile-baked SDF octree), values 0 to 8.
)";

constexpr const char* kIntegrationTypeDoc = R"(Integration type for simulation.

Members: Explicit (explicit integration method), ImplicitVelocity (implicit
velocity integration method) and Implicit (fully implicit integration method),
values 0 to 2.
)";

}  // namespace

void add_collider_shape(pybind11::module_& low) {
  binding_kit::add_enum_class<ColliderShapeTag>(low, "ColliderShape", kColliderShapeDoc, kColliderShapes, true);
}

void add_integration_type(pybind11::module_& low) {
  binding_kit::add_enum_class<IntegrationTypeTag>(low, "IntegrationType", kIntegrationTypeDoc, kIntegrationTypes,
                                                  false);
}

void add_force_type(pybind11::module_& low) {
  binding_kit::add_enum_class<ForceTypeTag>(low, "ForceType", kForceTypeDoc, kForceTypes, false);
}

void add_spring_params_type(pybind11::module_& low) {
  binding_kit::add_enum_class<SpringParamsTypeTag>(low, "SpringParamsType", kSpringParamsTypeDoc, kSpringParamsTypes,
                                                   false);
}

}  // namespace tarvensim_python::low
