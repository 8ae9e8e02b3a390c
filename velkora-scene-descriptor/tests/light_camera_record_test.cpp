// Lights, cameras and the free camera: reading from JSON, defaults, equality and renaming.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "read_support.hpp"
#include "velkora_scene_descriptor/visuals/camera.hpp"
#include "velkora_scene_descriptor/visuals/free_camera.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"

namespace {

using namespace velkora_scene_descriptor::visuals;
using read_support::expect_errors;
using read_support::read;
using velkora_scene_descriptor::tools::name::NameModifyKind;

// Pins the defaults as literal numbers instead of comparing with Light{}, so a changed constructor
// default fails here as well as a changed JSON default. The callers pass both a built light and
// parsed ones, which ties the two sources of defaults together.
void expect_default_light(const Light& light) {
  EXPECT_FALSE(light.name);
  EXPECT_EQ(light.type_, LightType(SpotLight{{8000, 45, 45, 20, 0.1f}}));
  EXPECT_EQ(light.position, Eigen::Vector3f(0, 0, 0));
  EXPECT_EQ(light.direction, Eigen::Vector3f(0, 0, -1));
  EXPECT_TRUE(light.cast_shadows);
  EXPECT_EQ(light.color, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(light.mode, TrackMode(TrackFixed{}));
}

// A default-constructed light, an empty object and an empty array must agree. The array form fills
// fields by position and may stop early; fields it does not reach keep their defaults.
TEST(LightRecord, AbsentKeysTakeTheDefaultLight) {
  expect_default_light(Light{});
  expect_default_light(read<Light>("{}"));
  expect_default_light(read<Light>("[]"));
  // The key for the light type is type_, with the underscore, so "type" is an unknown key and is
  // skipped. If it were read, the light would become a PointLight and the helper's SpotLight check
  // would fail. A null name counts the same as no name.
  expect_default_light(read<Light>(R"({"type": {"Point": {}}, "name": null})"));

  Light named;
  named.name = "lamp";
  EXPECT_EQ(read<Light>(R"(["lamp"])"), named);
  // null in the first slot keeps the name empty while still moving on to the second slot, type_.
  // The empty Directional object then fills in its own default of 100000, not the 8000 of the
  // default spot light.
  Light sun;
  sun.type_ = DirectionalLight{{100000}};
  EXPECT_EQ(read<Light>(R"([null, {"Directional": {}}])"), sun);
}

// Checks that a light type's fields can come from an object or an array, and that whatever is left
// out falls back to that type's own defaults. For example, {"intensity": 500} on a Spot changes
// the first number and leaves 45, 45, 20 and 0.1.
TEST(LightRecord, ReadsEveryLightType) {
  // Differs from a default description in width alone, so the Rect case with {"width": 2} also
  // proves that the other fields stayed at their defaults.
  RectLightDesc wide;
  wide.width = 2;
  struct Case {
    const char* type;
    LightType expected;
  };
  const Case cases[] = {
      {R"({"Directional": {}})", DirectionalLight{{100000}}},
      {R"({"Directional": [5]})", DirectionalLight{{5}}},
      {R"({"Spot": {"intensity": 500}})", SpotLight{{500, 45, 45, 20, 0.1f}}},
      {R"({"Spot": []})", SpotLight{}},
      {R"({"Point": {}})", PointLight{{4000, 0, 20, 0.1f}}},
      {R"({"Point": [500.0]})", PointLight{{500, 0, 20, 0.1f}}},
      {R"({"Rect": {}})", RectLight{}},
      {R"({"Rect": {"width": 2}})", RectLight{wide}},
  };
  // The case text is wrapped into a whole light document, and that document is printed on failure,
  // since the loop would otherwise not show which case broke.
  for (const auto& c : cases) {
    const std::string doc = std::string(R"({"type_": )") + c.type + "}";
    EXPECT_EQ(read<Light>(doc).type_, c.expected) << doc;
  }
  // The Rect cases above compare parsed values with default-constructed ones, so a changed default
  // would move both sides together. These literals hold the defaults themselves in place.
  const RectLightDesc rect;
  EXPECT_EQ(rect.intensity, 1000.0f);
  EXPECT_FALSE(rect.normalize);
  EXPECT_EQ(rect.height, 1.0f);
  EXPECT_EQ(rect.width_axis, Eigen::Vector3f(1, 0, 0));
  EXPECT_EQ(rect.height_axis, Eigen::Vector3f(0, 1, 0));
  EXPECT_EQ(rect.range, 20.0f);
  EXPECT_EQ(rect.shadow_map_near_z, 0.1f);

  // Values are kept as written: a zero direction is neither refused nor normalised, and a colour
  // component of 2 is not clamped to 1.
  const auto full = read<Light>(R"({"name": "l", "position": [1, 2, 3], "direction": [0, 0, 0],
      "cast_shadows": false, "color": [2, 0.5, 0], "mode": {"TargetBody": "base"}})");
  EXPECT_EQ(full.position, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(full.direction, Eigen::Vector3f(0, 0, 0));
  EXPECT_FALSE(full.cast_shadows);
  EXPECT_EQ(full.color, (std::array<float, 3>{2, 0.5f, 0}));
  EXPECT_EQ(full.mode, TrackMode(TrackTargetBody{"base"}));
  // A variant without data can be written as a bare string or as an object whose value is null;
  // both give the same mode. TargetBody carries a string and so needs the object form.
  EXPECT_EQ(read<Light>(R"({"mode": "Track"})").mode, TrackMode(TrackTrack{}));
  EXPECT_EQ(read<Light>(R"({"mode": {"Track": null}})").mode, TrackMode(TrackTrack{}));
}

TEST(LightRecord, Errors) {
  // Each entry pairs a document with the full message, position included. Too many elements are
  // reported differently by field: a four-element position gives "invalid length 3" at its closing
  // bracket, column 25, while a four-element color gives "trailing characters" at the fourth
  // element, column 21. In the duplicate name case the first value is null, which shows that a
  // null still counts as the key having been seen.
  expect_errors<Light>({
      {R"({"type_": "Spot"})", "invalid type: unit variant, expected newtype variant at line 1 column 17"},
      {R"({"type_": "Point"})", "invalid type: unit variant, expected newtype variant at line 1 column 18"},
      {R"({"type_": {"Area": {}}})",
       "unknown variant `Area`, expected one of `Directional`, `Spot`, `Point`, `Rect` at line 1 column 17"},
      {R"({"type_": {"Point": null}})", "invalid type: null, expected struct PointLightDesc at line 1 column 24"},
      {R"({"type_": {"Rect": {"width_axis": [1, 0]}}})",
       "invalid length 2, expected a matrix array at line 1 column 40"},
      {R"({"type_": {"Rect": [1, false, 1, 1, [1, 0, 0], [0, 1, 0], 20, 0.1, 7]}})",
       "trailing characters at line 1 column 68"},
      {R"({"position": [0, 0]})", "invalid length 2, expected a matrix array at line 1 column 19"},
      {R"({"position": [0, 0, 1, 0]})", "invalid length 3, expected a matrix array at line 1 column 25"},
      {R"({"direction": [0, 0, true]})", "invalid type: boolean `true`, expected f32 at line 1 column 25"},
      {R"({"color": [1, 1]})", "invalid length 2, expected an array of length 3 at line 1 column 16"},
      {R"({"color": [1, 1, 1, 1]})", "trailing characters at line 1 column 21"},
      {R"({"mode": "TargetBody"})", "invalid type: unit variant, expected newtype variant at line 1 column 22"},
      {R"({"mode": {"Fixed": 1}})", "invalid type: integer `1`, expected unit at line 1 column 21"},
      {R"({"mode": "fixed"})",
       "unknown variant `fixed`, expected one of `Fixed`, `Track`, `TargetBody` at line 1 "
       "column 16"},
      {R"({"name": null, "name": "a"})", "duplicate field `name` at line 1 column 22"},
      {R"(5)", "invalid type: integer `5`, expected struct Light at line 1 column 1"},
  });
}

// Equality needs the same alternative first and then equal contents, so two different light types
// differ whatever numbers they hold.
TEST(LightTypeEquality, ComparesFieldByField) {
  EXPECT_EQ(LightType(SpotLight{}), LightType(SpotLight{}));
  EXPECT_NE(LightType(SpotLight{}), LightType(PointLight{}));
  // One NaN field is enough to make a light type unequal to itself, because floats follow the
  // usual == rule. Code that looks for changes by comparing lights will therefore see such a light
  // as changed each time.
  SpotLightDesc nan_range;
  nan_range.range = std::numeric_limits<float>::quiet_NaN();
  const LightType odd = SpotLight{nan_range};
  EXPECT_NE(odd, odd);
  EXPECT_EQ(TrackMode(TrackTargetBody{"a"}), TrackMode(TrackTargetBody{"a"}));
  EXPECT_NE(TrackMode(TrackTargetBody{"a"}), TrackMode(TrackTargetBody{"b"}));
}

// Renaming has to carry the tracked body's name along with the light's own, or the light would
// point at a body name that no longer exists after the same rename is applied to the bodies. Both
// values of the last argument are used here, and the target follows in either case.
TEST(LightRename, NameAndTargetBodyFollow) {
  Light lamp;
  lamp.name = "lamp";
  lamp.mode = TrackTargetBody{"arm"};
  Light prefixed = lamp;
  prefixed.modify_name_with_kind(NameModifyKind::Prefix, "r1_", false);
  EXPECT_EQ(prefixed.name, "r1_lamp");
  EXPECT_EQ(prefixed.mode, TrackMode(TrackTargetBody{"r1_arm"}));
  // Starts again from the untouched lamp; reusing the prefixed copy would give "r1_lamp_r1".
  Light suffixed = lamp;
  suffixed.modify_name_with_kind(NameModifyKind::Suffix, "_r1", true);
  EXPECT_EQ(suffixed.name, "lamp_r1");
  EXPECT_EQ(suffixed.mode, TrackMode(TrackTargetBody{"arm_r1"}));

  // An absent name stays absent instead of turning into the bare prefix "r1_", and a fixed mode
  // has no body to rename, so the whole light still equals the default.
  Light unnamed;
  unnamed.modify_name_with_kind(NameModifyKind::Prefix, "r1_", false);
  EXPECT_EQ(unnamed, Light{});
}

/// Every required camera key, each with a value other than the constructor's.
const std::string CAMERA_KEYS = R"("position": [1, 2, 3], "orientation": [0, 0, 0, 2], "position_track": "FixedWorld",
    "rotation_track": "LookAtLink", "orthographic": true, "fovy": 60, "depth_only": true, "znear": 0.5,
    "zfar": 100, "track_position_speed": 1, "track_rotation_speed": 2, "resolution_x": 640, "resolution_y": 480)";

TEST(CameraRecord, Reads) {
  // These values apply to cameras built in code. A JSON camera must supply these fields itself, as
  // the error cases below show.
  const Camera built;
  EXPECT_EQ(built.position, Eigen::Vector3f(0, 0, 1));
  // Eigen's coeffs() lists x, y, z, w, so (0, 0, 0, 1) is the identity rotation. The JSON arrays
  // use this order too.
  EXPECT_EQ(built.orientation.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  EXPECT_EQ(built.position_track, PositionTrack::Free);
  EXPECT_EQ(built.rotation_track, RotationTrack::Free);
  EXPECT_EQ(built.fovy, 45.0f);
  EXPECT_EQ(built.resolution_x, 1u);
  EXPECT_EQ(built.resolution_y, 1u);

  // The key list has neither name nor track_target, so the first document shows that both may be
  // missing and the second that a null name reads the same as a missing one.
  for (const std::string& doc : {"{" + CAMERA_KEYS + "}", R"({"name": null, )" + CAMERA_KEYS + "}"}) {
    const auto camera = read<Camera>(doc);
    EXPECT_FALSE(camera.name || camera.track_target);
    EXPECT_EQ(camera.position, Eigen::Vector3f(1, 2, 3));
    // The length-2 quaternion survives unchanged: reading does not normalise it, so code that
    // needs a unit rotation has to do that itself.
    EXPECT_EQ(camera.orientation.coeffs(), Eigen::Vector4f(0, 0, 0, 2));
    EXPECT_EQ(camera.position_track, PositionTrack::FixedWorld);
    EXPECT_EQ(camera.rotation_track, RotationTrack::LookAtLink);
    EXPECT_TRUE(camera.orthographic && camera.depth_only);
    EXPECT_EQ(camera.fovy, 60.0f);
    EXPECT_EQ(camera.znear, 0.5f);
    EXPECT_EQ(camera.zfar, 100.0f);
    EXPECT_EQ(camera.track_position_speed, 1.0f);
    EXPECT_EQ(camera.track_rotation_speed, 2.0f);
    EXPECT_EQ(camera.resolution_x, 640u);
    EXPECT_EQ(camera.resolution_y, 480u);
  }
  // "near" is an unknown key and is skipped; the plane distance comes from "znear". The track
  // modes are given here in their object form with null, and zero is accepted for both znear and
  // zfar.
  const auto tracking = read<Camera>(R"({"name": "cam", "track_target": "arm", "near": 1, "position": [0, 0, 0],
      "orientation": [0, 0, 0, 1], "position_track": {"FixedWorld": null}, "rotation_track": {"LookAtLink": null},
      "orthographic": false, "fovy": 45, "depth_only": false, "znear": 0, "zfar": 0, "track_position_speed": 0,
      "track_rotation_speed": 0, "resolution_x": 1, "resolution_y": 1})");
  EXPECT_EQ(tracking.name, "cam");
  EXPECT_EQ(tracking.track_target, "arm");
  EXPECT_EQ(tracking.position_track, PositionTrack::FixedWorld);
  EXPECT_EQ(tracking.rotation_track, RotationTrack::LookAtLink);

  // The array form has fifteen slots in a fixed order. The null in the sixth slot stands for
  // track_target, between rotation_track and orthographic, so moving a field changes what existing
  // arrays mean.
  const auto array =
      read<Camera>(R"(["c", [0, 0, 1], [0, 0, 0, 1], "Free", "FixedLocal", null, false, 45, false, 0, 0, 0, 0, 1, 1])");
  EXPECT_EQ(array.name, "c");
  EXPECT_EQ(array.rotation_track, RotationTrack::FixedLocal);
}

TEST(CameraRecord, Errors) {
  // A bad value stops reading at once, while missing keys are reported only when the closing brace
  // is reached. That is why {"position": [1, 2]} complains about length and not about the other
  // absent keys. LookAtLink is a valid rotation track but not a position track. Unlike a light, a
  // camera array cannot stop early: fourteen elements are refused.
  expect_errors<Camera>({
      {R"({"name": "c"})", "missing field `position` at line 1 column 13"},
      {R"({"position": [1, 2, 3], "orientation": [0, 0, 0, 1], "position_track": "Free", "rotation_track": "Free",
           "orthographic": false, "depth_only": false, "znear": 0, "zfar": 0, "track_position_speed": 0,
           "track_rotation_speed": 0, "resolution_x": 1, "resolution_y": 1})",
       "missing field `fovy` at line 3 column 75"},
      {R"({"position": [1, 2]})", "invalid length 2, expected a matrix array at line 1 column 19"},
      {R"({"position": [1, 2, 3, 4]})", "invalid length 3, expected a matrix array at line 1 column 25"},
      {R"({"position": [1, 2, true]})", "invalid type: boolean `true`, expected f32 at line 1 column 24"},
      {R"({"orientation": [0, 0, 1]})", "invalid length 3, expected a matrix array at line 1 column 25"},
      {R"({"resolution_x": -1})", "invalid value: integer `-1`, expected usize at line 1 column 20"},
      {R"({"resolution_x": 640.5})", "invalid type: floating point `640.5`, expected usize at line 1 column 23"},
      {R"({"position_track": "LookAtLink"})",
       "unknown variant `LookAtLink`, expected one of `Free`, `FixedLocal`, `FixedWorld` at line 1 column 31"},
      {R"({"position_track": "fixedworld"})",
       "unknown variant `fixedworld`, expected one of `Free`, `FixedLocal`, `FixedWorld` at line 1 column 31"},
      {R"({"rotation_track": "LookAt"})",
       "unknown variant `LookAt`, expected one of `Free`, `FixedLocal`, `FixedWorld`, `LookAtLink` at line 1 "
       "column 27"},
      {R"(["c", [0, 0, 1], [0, 0, 0, 1], "Free", "Free", null, false, 45, false, 0, 0, 0, 0, 1])",
       "invalid length 14, expected struct Camera with 15 elements at line 1 column 85"},
  });
}

// Both names must change together so that the camera keeps following the renamed link. As with
// lights, each rename starts from a fresh copy.
TEST(CameraRename, NameAndTrackTargetFollow) {
  Camera cam;
  cam.name = "cam";
  cam.track_target = "arm";
  Camera suffixed = cam;
  suffixed.modify_name_with_kind(NameModifyKind::Suffix, "_1", true);
  EXPECT_EQ(suffixed.name, "cam_1");
  EXPECT_EQ(suffixed.track_target, "arm_1");
  Camera prefixed = cam;
  prefixed.modify_name_with_kind(NameModifyKind::Prefix, "r_", false);
  EXPECT_EQ(prefixed.name, "r_cam");
  EXPECT_EQ(prefixed.track_target, "r_arm");
  // With neither name set there is nothing to extend, and both must stay empty rather than become
  // "r_".
  Camera anonymous;
  anonymous.modify_name_with_kind(NameModifyKind::Prefix, "r_", false);
  EXPECT_FALSE(anonymous.name || anonymous.track_target);
}

// The constructor has defaults, yet reading does not fall back on them: a missing key or a short
// array is an error. The elevation of -30 differs from the default -45, so a match proves that the
// value came from the document.
TEST(FreeCameraRecord, AllKeysRequired) {
  EXPECT_EQ(FreeCamera{}, (FreeCamera{false, 45, 90, -45}));
  EXPECT_EQ(read<FreeCamera>("[false, 45, 90, -30]"), (FreeCamera{false, 45, 90, -30}));
  EXPECT_EQ(read<FreeCamera>("[true, 45, 0, 30]"), (FreeCamera{true, 45, 0, 30}));
  // When several keys are missing, the first in field order is named, so {} reports orthographic.
  // A short array is reported at its closing bracket, a long one at the first extra element.
  expect_errors<FreeCamera>({
      {R"({"fovy": 45, "azimuth": 90, "elevation": -30})", "missing field `orthographic` at line 1 column 45"},
      {R"({"orthographic": false, "fovy": 45, "azimuth": 90})", "missing field `elevation` at line 1 column 50"},
      {"{}", "missing field `orthographic` at line 1 column 2"},
      {"[true, 45]", "invalid length 2, expected struct FreeCamera with 4 elements at line 1 column 10"},
      {"[false, 45, 90, -30, 1]", "trailing characters at line 1 column 22"},
  });
}

}  // namespace
