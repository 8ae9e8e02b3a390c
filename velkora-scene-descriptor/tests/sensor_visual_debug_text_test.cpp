// The debug text of sensor, actuator and visual records: the forms users see in the
// Python representations.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "velkora_scene_descriptor/actuator.hpp"
#include "velkora_scene_descriptor/sensor.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/visuals/camera.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"
#include "velkora_scene_descriptor/visuals/free_camera.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"
#include "velkora_scene_descriptor/visuals/material.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"
#include "velkora_scene_descriptor/visuals/visual.hpp"

namespace {

using namespace velkora_scene_descriptor;
using serde::debug_text;

// Records print as a type name with braces and named fields, payload variants as a name with
// parentheses, and variants without a payload as the bare name. Text is quoted and inner quotes
// are escaped, so the result stays unambiguous.
TEST(SensorDebugText, Forms) {
  using namespace sensor;
  EXPECT_EQ(debug_text(JointSensor{}), R"(JointSensor { name: None, joint: "", type_: JointPos })");
  EXPECT_EQ(debug_text(ObjectType{}), R"(LinkInertia(""))");
  EXPECT_EQ(debug_text(ObjectType(SiteObject{"a\"b"})), R"(Site("a\"b"))");
  // WorldFrame is shown without its C++ suffix, as the same word the JSON reader accepts.
  EXPECT_EQ(debug_text(FrameSensorRef(WorldFrame{})), "World");
  EXPECT_EQ(debug_text(FrameSensorRef(ObjectFrame{GeomObject{"g"}})), R"(Object(Geom("g")))");
  EXPECT_EQ(debug_text(ContactMatch(GeomPair{"finger", "box"})), R"(GeomPair("finger", "box"))");
  EXPECT_EQ(debug_text(ContactSensorReport{}),
            "ContactSensorReport { found: true, force: false, torque: false, dist: false, pos: false, "
            "normal: false, tangent: false }");
  // An optional is visible as such: hscan prints Some(1), next to the plain vscan of 1. Whole
  // floats keep a decimal point, so 0 appears as 0.0.
  EXPECT_EQ(debug_text(LidarPattern{}), "Grid { hscan: Some(1), vscan: 1, hrange: [0.0, 0.0], vrange: [0.0, 0.0] }");
  EXPECT_EQ(debug_text(LidarPattern(Rings{{-15, 15}, std::nullopt, {0, 360}})),
            "Rings { elevations: [-15.0, 15.0], hscan: None, hrange: [0.0, 360.0] }");
  EXPECT_EQ(debug_text(LidarPattern(Explicit{{{0.25f, 1}}})), "Explicit { beams: [[0.25, 1.0]] }");
  // Debug text uses the enumerator spelling, whereas JSON has parentbody and none. The two forms
  // are not interchangeable.
  EXPECT_EQ(debug_text(LidarExclude::ParentBody), "ParentBody");
  EXPECT_EQ(debug_text(LidarExclude::None_), "None_");
  EXPECT_EQ(debug_text(SensorSet{}),
            "SensorSet { subtree: [], frame: [], joint: [], touch: [], contact: [], lidar: [] }");
}

TEST(ActuatorDebugText, Forms) {
  using namespace actuator;
  EXPECT_EQ(debug_text(ActuatorTarget(TendonTarget{"t"})), R"(Tendon("t"))");
  EXPECT_EQ(debug_text(ActuatorType{}), "Motor");
  EXPECT_EQ(debug_text(ActuatorType(Velocity{2.5f})), "Velocity(2.5)");
  // Position wraps a separate parameter record, whose own type name therefore appears inside the
  // parentheses; the Grid pattern above prints its fields directly.
  EXPECT_EQ(debug_text(ActuatorType(Position{})),
            "Position(PositionParam { kp: 0.0, damping_value: 0.0, damping_type: Kv, timeconst: 0.0 })");
  EXPECT_EQ(debug_text(Actuator{}),
            R"(Actuator { name: None, actuator_type: Motor, target: Joint(""), ctrlrange: None, forcerange: None, )"
            "gear: [1.0, 0.0, 0.0, 0.0, 0.0, 0.0] }");
}

TEST(VisualDebugText, Forms) {
  using namespace visuals;
  // Color prints as a wrapper around one array, hence the parentheses and brackets instead of
  // named fields.
  EXPECT_EQ(debug_text(Color{{0.5f, 0.5f, 0.5f, 1.0f}}), "Color([0.5, 0.5, 0.5, 1.0])");
  EXPECT_EQ(debug_text(AlphaMode(AlphaMask{0.5f})), "Mask(0.5)");
  EXPECT_EQ(debug_text(AlphaMode{}), "Opaque");
  EXPECT_EQ(debug_text(TexcoordOrigin::BottomLeft), "BottomLeft");
  EXPECT_EQ(debug_text(MaterialRole::Rgb), "Rgb");
  EXPECT_EQ(debug_text(Mark::None_), "None_");
  EXPECT_EQ(debug_text(ColorSpace::Srgb), "Srgb");
  EXPECT_EQ(debug_text(TextureType::D2), "D2");
  EXPECT_EQ(debug_text(PositionTrack::FixedLocal), "FixedLocal");
  EXPECT_EQ(debug_text(RotationTrack::LookAtLink), "LookAtLink");
  // Shared by the next two checks, since a default texture source is Flat around the same default
  // attributes. A changed default then needs one edit here.
  const std::string zero_attr =
      "BuildinAttr { rgb1: [0.0, 0.0, 0.0], rgb2: [0.0, 0.0, 0.0], width: 0.0, height: 0.0, mark: None_, "
      "markrgb: [0.0, 0.0, 0.0] }";
  EXPECT_EQ(debug_text(BuildinAttr{}), zero_attr);
  EXPECT_EQ(debug_text(TextureSource{}), "Flat(" + zero_attr + ")");
  EXPECT_EQ(debug_text(TextureSource(TextureFile{"a/b.png"})), R"(File("a/b.png"))");
  EXPECT_EQ(debug_text(DynamicTextureDesc{}),
            "DynamicTextureDesc { width: 0, height: 0, channels: 3, per_instance: false }");
  EXPECT_EQ(debug_text(FreeCamera{}),
            "FreeCamera { orthographic: false, fovy: 45.0, azimuth: 90.0, elevation: -45.0 }");
  // The C++ type TrackTargetBody is shown as TargetBody, so renaming the type must not leak into
  // the text.
  EXPECT_EQ(debug_text(TrackMode(TrackTargetBody{"base"})), R"(TargetBody("base"))");
  EXPECT_EQ(debug_text(TrackMode{}), "Fixed");
  // The near plane must print as 0.1, the short form of the float. Widening it to double first
  // would expose digits such as 0.10000000149.
  EXPECT_EQ(debug_text(LightType{}),
            "Spot(SpotLightDesc { intensity: 8000.0, outer_angle: 45.0, inner_angle: 45.0, range: 20.0, "
            "shadow_map_near_z: 0.1 })");
  EXPECT_EQ(debug_text(LightType(RectLight{})),
            "Rect(RectLightDesc { intensity: 1000.0, normalize: false, width: 1.0, height: 1.0, "
            "width_axis: [[1.0, 0.0, 0.0]], height_axis: [[0.0, 1.0, 0.0]], range: 20.0, shadow_map_near_z: 0.1 })");
  // The light's position and direction have double brackets, while the probe's position below has
  // single ones. The difference is part of the expected text.
  EXPECT_EQ(debug_text(Light{}),
            "Light { name: None, type_: Spot(SpotLightDesc { intensity: 8000.0, outer_angle: 45.0, inner_angle: 45.0, "
            "range: 20.0, shadow_map_near_z: 0.1 }), position: [[0.0, 0.0, 0.0]], direction: [[0.0, 0.0, -1.0]], "
            "cast_shadows: true, color: [1.0, 1.0, 1.0], mode: Fixed }");
  EXPECT_EQ(debug_text(Probe{}), "Probe { texture: None, position: [0.0, 0.0, 0.0], scale: [1.0, 1.0, 1.0] }");
  EXPECT_EQ(debug_text(ToneMapping{}), "ToneMapping { method: Aces }");
  // The string given for the layer's texture lands in an optional, so it prints inside Some.
  EXPECT_EQ(debug_text(Layer{"n", MaterialRole::Normal}), R"(Layer { texture_name: Some("n"), role: Normal })");
}

}  // namespace
