// Primitive geoms: half sizes with the prim's scale, axis alignment, collision, contact
// and render materials, and where each geom is attached.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/temp_stage.hpp"
#include "usd2vsd_rs/convert/pending_schemas.hpp"
#include "usd2vsd_rs/geometry/build_geoms.hpp"
#include "usd2vsd_rs/geometry/primitive_geom.hpp"
#include "usd2vsd_rs/joint/rigid_bodies.hpp"
#include "usd2vsd_rs/material/build_materials.hpp"

namespace usd2vsd_rs {
namespace {

namespace fs = std::filesystem;
namespace force = velkora_scene_descriptor::force;
using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::geom::ShapeType;
using velkora_usd_scene::UsdStage;

struct Converted {
  /// Kept for the graph, whose keys are views of its prims' paths.
  std::optional<UsdStage> stage;
  graph::SceneGraph graph;
  diagnostic::ConverterDiagnostics diagnostics;
  std::string error;

  const Geometry& world_geom(std::size_t index) const { return graph.world_geoms.at(index); }
  const std::vector<Geometry>& on(const std::string& body) const { return graph.link_geoms.at(body); }
};

/// The stage's bodies, materials and geometry converted as the importer does.
Converted convert_stage(const fs::path& file) {
  Converted out;
  auto failed = [&](const velkora_usd_scene::MessageError& error) {
    out.error = error.message();
    return std::move(out);
  };
  auto opened = UsdStage::open(file);
  if (!opened) return failed(opened.error());
  const UsdStage* stage = &out.stage.emplace(std::move(*opened));
  auto pending = collect_pending_schemas(*stage, file, out.diagnostics);
  if (!pending) return failed(pending.error());
  if (auto bodies = joint::resolve_rigid_bodies(file, std::move(pending->bodies), out.graph, out.diagnostics); !bodies)
    return failed(bodies.error());
  if (auto materials = material::build_materials(std::move(pending->materials), out.graph); !materials)
    return failed(materials.error());
  if (auto geoms = geometry::build_geoms(*stage, file, std::move(pending->geometries), out.graph, out.diagnostics);
      !geoms)
    return failed(geoms.error());
  return out;
}

class GeometryConversion : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path file;

  Converted convert(std::string_view body) {
    file = folder.write_stage(body);
    Converted converted = convert_stage(file);
    EXPECT_EQ(converted.error, "");
    return converted;
  }
};

void expect_size(const Geometry& geom, std::array<float, 3> expected) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(geom.size[i], expected[i], 1e-6f) << geom.name.value_or("") << " " << i;
}

Eigen::Quaternionf quarter_turn(const Eigen::Vector3f& axis) {
  return Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, axis));
}

TEST_F(GeometryConversion, PrimitiveHalfSizesTakeTheAbsoluteScale) {
  auto converted = convert(R"(
def Cube "Box" { double size = 2
    double3 xformOp:scale = (1, 2, -3)
    uniform token[] xformOpOrder = ["xformOp:scale"] }
def Sphere "Ball" { double radius = 1
    double3 xformOp:scale = (1, 2, 3)
    uniform token[] xformOpOrder = ["xformOp:scale"] }
def Capsule "Pill" { double radius = 0.5
    double height = 1
    uniform token axis = "X"
    double3 xformOp:scale = (2, 1, 3)
    uniform token[] xformOpOrder = ["xformOp:scale"] }
def Plane "Floor" { double width = 4
    double length = 2
    uniform token axis = "Y" }
def Cylinder "UpY" { uniform token axis = "Y" }
def Cylinder "UpZ" { uniform token axis = "Z" }
)");
  // Sorted by path: /Ball, /Box, /Floor, /Pill, /UpY, /UpZ.
  ASSERT_EQ(converted.graph.world_geoms.size(), 6u);
  const Geometry& ball = converted.world_geom(0);
  EXPECT_EQ(ball.shape, ShapeType::Sphere);
  expect_size(ball, {2, 0, 0});
  const Geometry& box = converted.world_geom(1);
  EXPECT_EQ(box.name, "/Box");
  EXPECT_EQ(box.shape, ShapeType::Box);
  expect_size(box, {1, 2, 3});
  EXPECT_EQ(box.mesh, std::nullopt);
  EXPECT_EQ(box.mesh_scale, std::nullopt);
  const Geometry& floor = converted.world_geom(2);
  EXPECT_EQ(floor.shape, ShapeType::Plane);
  expect_size(floor, {2, 1, 0});
  EXPECT_TRUE(floor.orientation.isApprox(quarter_turn(-Eigen::Vector3f::UnitX()), 1e-6f));
  const Geometry& pill = converted.world_geom(3);
  EXPECT_EQ(pill.shape, ShapeType::Capsule);
  expect_size(pill, {1, 1, 0});
  EXPECT_TRUE(pill.orientation.isApprox(quarter_turn(Eigen::Vector3f::UnitY()), 1e-6f));
  const Geometry& up_y = converted.world_geom(4);
  EXPECT_EQ(up_y.shape, ShapeType::Cylinder);
  expect_size(up_y, {1, 1, 0});
  EXPECT_TRUE(up_y.orientation.isApprox(quarter_turn(-Eigen::Vector3f::UnitX()), 1e-6f));
  EXPECT_EQ(converted.world_geom(5).orientation.coeffs(), Eigen::Quaternionf::Identity().coeffs());
}

TEST(AxisAlignment, TurnsZOntoTheUsdAxis) {
  const float h = std::sin(std::numbers::pi_v<float> / 4);
  EXPECT_TRUE(geometry::axis_alignment(velkora_usd_scene::UsdGeomAxis::X).isApprox(Eigen::Quaternionf(h, 0, h, 0)));
  EXPECT_TRUE(geometry::axis_alignment(velkora_usd_scene::UsdGeomAxis::Y).isApprox(Eigen::Quaternionf(h, -h, 0, 0)));
  EXPECT_EQ(geometry::axis_alignment(velkora_usd_scene::UsdGeomAxis::Z).coeffs(),
            Eigen::Quaternionf::Identity().coeffs());
}

TEST_F(GeometryConversion, OrientationIsTheRelativeRotationTimesTheAlignment) {
  auto converted = convert(R"(
def Capsule "Turned" { uniform token axis = "X"
    float3 xformOp:rotateXYZ = (0, 0, 90)
    uniform token[] xformOpOrder = ["xformOp:rotateXYZ"] }
)");
  const Eigen::Quaternionf expected = quarter_turn(Eigen::Vector3f::UnitZ()) * quarter_turn(Eigen::Vector3f::UnitY());
  EXPECT_TRUE(converted.world_geom(0).orientation.isApprox(expected, 1e-6f));
}

TEST_F(GeometryConversion, OnlyAnAuthoredCollisionFlagMakesAPrimitiveCollide) {
  auto converted = convert(R"(
def Cube "Collider" ( prepend apiSchemas = ["PhysicsCollisionAPI"] ) {}
def Cube "Disabled" ( prepend apiSchemas = ["PhysicsCollisionAPI"] ) { bool physics:collisionEnabled = 0 }
def Cube "Hidden" ( prepend apiSchemas = ["PhysicsCollisionAPI"] ) { token visibility = "invisible"
    float physxCollider:contactOffset = 0.01 }
def Xform "Body" ( prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsCollisionAPI", "PhysicsMeshCollisionAPI"] ) {
    def Cube "MeshApiOnly" ( prepend apiSchemas = ["PhysicsMeshCollisionAPI"] ) {}
}
)");
  const Geometry& collider = converted.world_geom(0);
  EXPECT_EQ(collider.collision_mask.collide_group, 0xffffffffu);
  EXPECT_EQ(collider.collision_mask.collide_with, 0xffffffffu);
  EXPECT_EQ(collider.physics_material.density, 1000.0f);
  EXPECT_EQ(collider.margin, 0.0f);
  EXPECT_EQ(collider.visual.group, 0);
  const Geometry& disabled = converted.world_geom(1);
  EXPECT_EQ(disabled.collision_mask.collide_group, 0u);
  EXPECT_EQ(disabled.collision_mask.collide_with, 0u);
  EXPECT_EQ(disabled.physics_material.density, 0.0f);
  const Geometry& hidden = converted.world_geom(2);
  EXPECT_EQ(hidden.visual.group, 3);
  EXPECT_FLOAT_EQ(hidden.margin, 0.01f);
  // Primitives never inherit their body's collision settings.
  const Geometry& mesh_api_only = converted.on("/Body").at(0);
  EXPECT_EQ(mesh_api_only.collision_mask.collide_group, 0u);
  EXPECT_EQ(mesh_api_only.margin, 0.0f);
}

TEST_F(GeometryConversion, ABoundPhysicsMaterialSetsFrictionDensityAndTheContactModel) {
  const std::string materials = R"(
def Material "Both" ( prepend apiSchemas = ["PhysicsMaterialAPI"] ) {
    float physics:staticFriction = 0.8
    float physics:dynamicFriction = 0.6
    float physics:density = 500 }
def Material "Dynamic" ( prepend apiSchemas = ["PhysicsMaterialAPI"] ) { float physics:dynamicFriction = 0.6 }
def Material "Bouncy" ( prepend apiSchemas = ["PhysicsMaterialAPI"] ) { float physics:restitution = 0.5 }
def Material "Compliant" ( prepend apiSchemas = ["PhysicsMaterialAPI", "PhysxMaterialAPI"] ) {
    float physics:restitution = 0.5
    float physxMaterial:compliantContactStiffness = 1000
    float physxMaterial:compliantContactDamping = 10 }
def Material "Accelerated" ( prepend apiSchemas = ["PhysxMaterialAPI"] ) {
    float physxMaterial:compliantContactStiffness = 1000
    bool physxMaterial:compliantContactAccelerationSpring = 1 }
def Material "ZeroStiffness" ( prepend apiSchemas = ["PhysicsMaterialAPI", "PhysxMaterialAPI"] ) {
    float physics:restitution = 0.5
    float physxMaterial:compliantContactStiffness = 0 }
)";
  std::string cubes;
  for (const char* name : {"Accelerated", "Bouncy", "Both", "Compliant", "Dynamic", "ZeroStiffness"})
    cubes += std::string("def Cube \"") + name + "Cube\" ( prepend apiSchemas = [\"PhysicsCollisionAPI\"] ) {\n" +
             "    rel material:binding:physics = </" + name + "> }\n";
  cubes += "def Cube \"Unbound\" ( prepend apiSchemas = [\"PhysicsCollisionAPI\"] ) {}\n";
  auto converted = convert(materials + cubes);
  ASSERT_EQ(converted.graph.world_geoms.size(), 7u);
  auto material = [&](const std::string& name) {
    for (const Geometry& geom : converted.graph.world_geoms)
      if (geom.name == "/" + name) return geom.physics_material;
    ADD_FAILURE() << name;
    return velkora_scene_descriptor::multibody::geom::PhysicsMaterial{};
  };

  EXPECT_EQ(material("AcceleratedCube").contact_model,
            force::ConstraintForceModel(force::AccelerationSpring{{1000.0f, 0.0f}}));
  EXPECT_EQ(material("BouncyCube").contact_model, force::ConstraintForceModel(force::Hard{0.5f, 0.0f}));
  EXPECT_EQ(material("BothCube").friction, (std::array<float, 3>{0.8f, 0.8f * 0.005f, 0.8f * 0.0001f}));
  EXPECT_EQ(material("BothCube").density, 500.0f);
  EXPECT_EQ(material("CompliantCube").contact_model,
            force::ConstraintForceModel(force::ForceSpring{{1000.0f, 10.0f}}));
  EXPECT_EQ(material("DynamicCube").friction, (std::array<float, 3>{0.6f, 0.6f * 0.005f, 0.6f * 0.0001f}));
  EXPECT_EQ(material("DynamicCube").density, 1000.0f);
  EXPECT_EQ(material("ZeroStiffnessCube").contact_model, force::ConstraintForceModel(force::Hard{0.5f, 0.0f}));
  const velkora_scene_descriptor::multibody::geom::PhysicsMaterial defaults;
  EXPECT_EQ(material("Unbound").contact_model, defaults.contact_model);
  EXPECT_EQ(material("Unbound").friction, defaults.friction);
  EXPECT_EQ(material("Unbound").condim, 3);
}

TEST_F(GeometryConversion, GeomsAttachToTheNearestBodyInPathOrderAndReportColliderMass) {
  auto converted = convert(R"(
def Xform "Body" ( prepend apiSchemas = ["PhysicsRigidBodyAPI"] ) {
    double3 xformOp:translate = (0, 0, 1)
    uniform token[] xformOpOrder = ["xformOp:translate"]
    def Sphere "Z" { double3 xformOp:translate = (1, 0, 0)
        uniform token[] xformOpOrder = ["xformOp:translate"] }
    def Cube "A" ( prepend apiSchemas = ["PhysicsCollisionAPI", "PhysicsMassAPI", "PhysicsFilteredPairsAPI"] ) {
        float physics:mass = 2 }
}
def Cube "Self" ( prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsCollisionAPI", "PhysicsMassAPI"] ) {
    float physics:mass = 3 }
)");
  const auto& on_body = converted.on("/Body");
  ASSERT_EQ(on_body.size(), 2u);
  EXPECT_EQ(on_body[0].name, "/Body/A");
  EXPECT_EQ(on_body[1].name, "/Body/Z");
  // In the body's frame.
  EXPECT_TRUE(on_body[1].position.isApprox(Eigen::Vector3f(1, 0, 0)));
  ASSERT_EQ(converted.on("/Self").size(), 1u);
  EXPECT_EQ(converted.on("/Self")[0].position, Eigen::Vector3f::Zero());
  EXPECT_TRUE(converted.graph.world_geoms.empty());
  // The body's own mass is no collider mass.
  const std::string at = file.string() + "#/Body/A";
  EXPECT_EQ(converted.diagnostics.unsupported.details,
            (std::map<std::string, std::uint64_t>{
                {"PhysicsFilteredPairsAPI.filteredPairs in " + at +
                     ", collision-level filtered pairs cannot be represented by VSD link pairs",
                 1},
                {"PhysicsMassAPI on collider in " + at + ", collider mass-property aggregation is unsupported", 1}}));
}

TEST_F(GeometryConversion, RenderMaterialsComeFromTheBoundMaterialsKey) {
  auto converted = convert(R"(
def Material "Red" { token outputs:surface.connect = </Red/Shader.outputs:surface>
    def Shader "Shader" { uniform token info:id = "UsdPreviewSurface" } }
def Material "Unconverted" {}
def Cube "Painted" { rel material:binding = </Red> }
def Cube "Plain" { rel material:binding = </Unconverted> }
)");
  EXPECT_EQ(converted.world_geom(0).visual.material, ".#/Red/Shader");
  EXPECT_EQ(converted.world_geom(1).visual.material, std::nullopt);
  EXPECT_EQ(converted.world_geom(1).visual.color, std::nullopt);
}

}  // namespace
}  // namespace usd2vsd_rs
