/*
 * Checks how parsed sensor sections become one flat sensor set. A case builds sections holding
 * just the attributes it needs, passes them with a table of lidar assets to compile, and compares
 * the resulting frame, touch, joint, subtree, contact or lidar lists. Input that is skipped still
 * gives a successful result and leaves a warning, which a LogCapture created before the compile
 * call reads back. A lidar that cannot be resolved against the asset table, or whose rate does not
 * fit its asset, makes compile return an error instead.
 */
#include "mjcf2vsd/compile/sensors.hpp"

#include <gtest/gtest.h>

#include <tarven_log_testing/log_capture.hpp>

// Records are written with designated initializers naming only the attributes a case sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace n2_sensors_test {

namespace {

using tarven_log_testing::LogCapture;

namespace model = mjcf_parser::model;
namespace vsd = velkora_scene_descriptor::sensor;
using mjcf2vsd::compile::sensors::compile;
using mjcf2vsd::compile::sensors::LidarAssets;

// Start of an expected log line: the log target, then the level, separated by bars. Message and
// newline are appended to it, because the captured text is compared as a whole, including the
// number and order of warnings.
const std::string W = "mjcf2vsd::compile::sensors|warning|";

// The warning is given once per unsupported kind, not once per element: two forces and one torque
// produce two lines, not three.
TEST(SensorCompile, NoSectionAndUnsupportedKinds) {
  LogCapture log;
  // Having no section at all is a success with an empty set, not an error.
  EXPECT_EQ(*compile({}, {}), vsd::SensorSet{});
  model::SensorSet set;
  set.forces = {model::SensorSite{.site = "a"}, model::SensorSite{.site = "b"}};
  set.torques = {model::SensorSite{.site = "c"}};
  const auto out = compile({set}, {});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, vsd::SensorSet{});
  EXPECT_EQ(log.text(), W + "Sensor/forces is not supported yet, will be ignored\n" + W +
                            "Sensor/torques is not supported yet, will be ignored\n");
}

// Output is ordered by sensor kind first and by section second. The attributes are therefore
// filled in a mixed order and spread over two sections, so that following the order of assignment,
// or finishing one section before starting the next, would fail the comparisons.
TEST(SensorCompile, SimpleKindsInOrder) {
  model::SensorSet first, second;
  first.accelerometers = {model::SensorSite{.site = "s", .name = "acc"}};
  // This sits in the second section yet must come out between the accelerometer and the gyro of
  // the first one.
  second.velocimeter = {model::SensorSite{.site = "s"}};
  first.gyros = {model::SensorSite{.site = "g"}};
  first.touchs = {model::SensorSite{.site = "t", .name = "touch"}};
  // Written before q1 but in the later section, so q2 has to follow q1 in the result.
  second.jointposes = {model::SensorJoint{.joint = "q2"}};
  first.jointposes = {model::SensorJoint{.joint = "q1"}};
  first.jointvels = {model::SensorJoint{.joint = "q1"}};
  first.subtreeangmom = {model::SensorBody{.body = "b"}};
  first.subtreecom = {model::SensorBody{.body = "a"}};
  first.framelinvel = {model::SensorFrame{.object_type = model::ObjectType::Xbody, .object_name = "x"}};
  first.framepos = {model::SensorFrame{.object_type = model::ObjectType::Body, .object_name = "p",
                                       .ref_type = model::ObjectType::Geom, .ref_name = "g"}};
  first.framelinacc = {model::SensorFrame{.object_type = model::ObjectType::Site, .object_name = "l"}};
  const auto out = compile({first, second}, {});
  ASSERT_TRUE(out.has_value());
  using F = vsd::FrameSensorType;
  // Accelerometer, velocimeter and gyro turn into frame sensors measured in the site's own local
  // frame, while a frame sensor without a reference is measured in the world frame. Body and Xbody
  // must stay apart: Body maps to the link's inertia object, Xbody to the link itself.
  const std::vector<vsd::FrameSensor> frames{
      {"acc", vsd::SiteObject{"s"}, vsd::LocalFrame{}, F::FrameLinAcc},
      {std::nullopt, vsd::SiteObject{"s"}, vsd::LocalFrame{}, F::FrameLinVel},
      {std::nullopt, vsd::SiteObject{"g"}, vsd::LocalFrame{}, F::FrameAngVel},
      {std::nullopt, vsd::LinkInertiaObject{"p"}, vsd::ObjectFrame{vsd::GeomObject{"g"}}, F::FramePos},
      {std::nullopt, vsd::LinkObject{"x"}, vsd::WorldFrame{}, F::FrameLinVel},
      {std::nullopt, vsd::SiteObject{"l"}, vsd::WorldFrame{}, F::FrameLinAcc},
  };
  EXPECT_EQ(out->frame, frames);
  EXPECT_EQ(out->touch, (std::vector<vsd::TouchSensor>{{"touch", "t"}}));
  using J = vsd::JointSensorType;
  // Positions of both sections precede the velocities, which is why q1 appears at both ends.
  EXPECT_EQ(out->joint, (std::vector<vsd::JointSensor>{{std::nullopt, "q1", J::JointPos},
                                                      {std::nullopt, "q2", J::JointPos},
                                                      {std::nullopt, "q1", J::JointVel}}));
  using T = vsd::SubtreeSensorType;
  // Centre of mass comes before angular momentum even though the case sets them the other way
  // round.
  EXPECT_EQ(out->subtree,
            (std::vector<vsd::SubtreeSensor>{{std::nullopt, "a", T::Com}, {std::nullopt, "b", T::AngMom}}));
}

// A camera drops the sensor whether it is the measured object or the reference, and the rest of
// the list still compiles.
TEST(SensorCompile, CameraFramesAreSkipped) {
  LogCapture log;
  model::SensorSet set;
  // The third entry names a reference type but no reference name. That counts as having no
  // reference, so it survives and is measured in the world frame.
  set.framepos = {model::SensorFrame{.object_type = model::ObjectType::Camera, .object_name = "c"},
                  model::SensorFrame{.object_type = model::ObjectType::Site, .object_name = "s",
                                     .ref_type = model::ObjectType::Camera, .ref_name = "c"},
                  model::SensorFrame{.object_type = model::ObjectType::Site, .object_name = "kept",
                                     .ref_type = model::ObjectType::Site}};
  const auto out = compile({set}, {});
  ASSERT_EQ(out->frame.size(), 1u);
  EXPECT_EQ(out->frame[0].object_type, vsd::ObjectType{vsd::SiteObject{"kept"}});
  EXPECT_EQ(out->frame[0].ref_frame, vsd::FrameSensorRef{vsd::WorldFrame{}});
  const std::string camera = W + "Camera objtype is not supported yet, will be ignored\n";
  // Both dropped sensors log the same text, although in the second one the camera is the reference
  // and not the object.
  EXPECT_EQ(log.text(), camera + camera);
}

TEST(SensorCompile, ContactSensors) {
  LogCapture log;
  using D = model::ContactSensorData;
  model::SensorSet set;
  // Five inputs give three outputs. "half" mixes a geom on one side with a body on the other, so
  // no pair is complete, and the site entry is unsupported. The body pair therefore lands at index
  // 1 and the subtree pair at index 2.
  set.contacts = {
      model::SensorContact{.name = "plain", .geom1 = "a", .geom2 = "b"},
      model::SensorContact{.name = "half", .geom1 = "a", .body2 = "b"},
      model::SensorContact{.site = "s"},
      model::SensorContact{.body1 = "a", .body2 = "b", .num = 4, .data = std::vector<D>{D::Force, D::Dist, D::Force},
                           .reduce = model::ContactSensorReduce::MaxForce},
      model::SensorContact{.subtree1 = "a", .subtree2 = "b", .data = std::vector<D>{}},
  };
  const auto out = compile({set}, {});
  ASSERT_EQ(out->contact.size(), 3u);
  EXPECT_EQ(out->contact[0].match_, (vsd::ContactMatch{vsd::GeomPair{"a", "b"}}));
  // A missing data list leaves the report at its default, whereas the present but empty list of
  // the last sensor must switch every flag off.
  EXPECT_EQ(out->contact[0].report, vsd::ContactSensorReport{});
  EXPECT_EQ(out->contact[0].max_num, 1u);
  EXPECT_EQ(out->contact[0].reduce, vsd::ContactSensorReduce::None_);
  EXPECT_EQ(out->contact[1].match_, (vsd::ContactMatch{vsd::LinkPair{"a", "b"}}));
  // Force is listed twice and Dist once, giving two set flags: a repeated entry has no further
  // effect.
  EXPECT_EQ(out->contact[1].report, (vsd::ContactSensorReport{false, true, false, true, false, false, false}));
  EXPECT_EQ(out->contact[1].max_num, 4u);
  EXPECT_EQ(out->contact[1].reduce, vsd::ContactSensorReduce::MaxForce);
  EXPECT_EQ(out->contact[2].match_, (vsd::ContactMatch{vsd::SubtreePair{"a", "b"}}));
  EXPECT_EQ(out->contact[2].report, (vsd::ContactSensorReport{false, false, false, false, false, false, false}));
  // A sensor without a name appears as <unnamed> in the message.
  EXPECT_EQ(log.text(), W + "Contact sensor half has no complete pair to match, will be ignored\n" + W +
                            "The site for Contact sensor <unnamed> has not supproted yet, will be ignored\n");
}

// The error cases run first, one lidar per compile call, so that each message can be tied to a
// single cause; the accepted lidars follow.
TEST(SensorCompile, LidarSensors) {
  LidarAssets assets;
  // The two assets restrict the rate differently: "grid" gives a range of allowed hz, "rate" gives
  // a report rate that obliges the sensor to state its own hz.
  assets["grid"] = model::LidarAsset{.name = "grid", .hscan = 8, .hzrange = std::array<float, 2>{10, 20}};
  assets["rate"] = model::LidarAsset{.name = "rate", .cutoff = 30.0f, .pattern = model::LidarPattern::Rings,
                                     .hrange = std::array<float, 2>{-1, 1},
                                     .elevations = std::vector<float>{0.1f, 0.2f}, .reportrate = 5.0f};
  struct Case {
    std::string asset;
    std::optional<float> hz;
    std::string error;
  };
  const Case failing[] = {
      {"missing", {}, "lidar references unknown asset `missing` at line: 9"},
      {"rate", {}, "lidar profile `rate` with reportrate requires sensor hz at line: 9"},
      {"grid", 5.0f, "lidar hz 5 must be within hzrange [10, 20] at line: 9"},
  };
  for (const auto& c : failing) {
    model::SensorSet set;
    // The info text is the source position, and compile appends it to the error message.
    set.lidars = {model::SensorLidar{.asset = c.asset, .site = "s", .hz = c.hz, .info = "at line: 9"}};
    const auto out = compile({set}, assets);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message(), c.error);
  }
  // "grid" is a known asset above, but the lookup uses just the table passed in, so an empty table
  // makes the same name unknown.
  model::SensorSet none;
  none.lidars = {model::SensorLidar{.asset = "grid", .site = "s", .info = "at line: 2"}};
  EXPECT_EQ(compile({none}, {}).error().message(), "lidar references unknown asset `grid` at line: 2");

  model::SensorSet set;
  // 15 lies inside the range [10, 20] of "grid", and the second lidar states the hz that "rate"
  // demands.
  set.lidars = {model::SensorLidar{.name = "l", .asset = "grid", .site = "s", .hz = 15.0f},
                model::SensorLidar{.asset = "rate", .site = "t", .exclude = model::LidarExclude::None, .hz = 5.0f}};
  const auto out = compile({set}, assets);
  ASSERT_TRUE(out.has_value()) << out.error().message();
  ASSERT_EQ(out->lidar.size(), 2u);
  const auto& grid = out->lidar[0];
  EXPECT_EQ(grid.name, "l");
  // The asset sets no cutoff, so the fallback of 100 applies; "rate" below keeps its written 30.
  EXPECT_EQ(grid.cutoff, 100.0f);
  EXPECT_EQ(grid.exclude, vsd::LidarExclude::ParentBody);
  EXPECT_EQ(grid.hz, 15.0f);
  // With no pattern written, the asset compiles to a grid. The 8 is its hscan, and the remaining
  // values come from attributes left unset.
  EXPECT_EQ(grid.pattern, (vsd::LidarPattern{vsd::Grid{8, 1, {0, 0}, {0, 0}}}));
  const auto& rings = out->lidar[1];
  EXPECT_EQ(rings.cutoff, 30.0f);
  EXPECT_EQ(rings.reportrate, 5.0f);
  EXPECT_EQ(rings.exclude, vsd::LidarExclude::None_);
  EXPECT_EQ(rings.pattern, (vsd::LidarPattern{vsd::Rings{{0.1f, 0.2f}, std::nullopt, {-1, 1}}}));
}

}  // namespace

}  // namespace n2_sensors_test

#pragma GCC diagnostic pop
