// The sensor model builder: batches and layout, entries and names, attachment of
// sites, compile errors, and the stages it adds to the graphs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sensor_world.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"
#include "tarvensim_collision/low/force/contact_force_stages.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_sensors/builtin/low/contact.hpp"
#include "tarvensim_sensors/builtin/low/joint.hpp"
#include "tarvensim_sensors/builtin/low/subtree.hpp"
#include "tarvensim_sensors/builtin/low/touch.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/low/stages/sensor_stages.hpp"

namespace {

using namespace sensor_world;
using tarvensim_sensors::builtin::low::ContactSensorBatch;
using tarvensim_sensors::builtin::low::JointSensorBatch;
using tarvensim_sensors::builtin::low::SensorLocation;
using tarvensim_sensors::builtin::low::SubtreeSensorBatch;
using tarvensim_sensors::builtin::low::TouchSensorBatch;
using tarvensim_sensors::low::model::SensorModel;
using tarvensim_sensors::low::stages::UpdateDynamicsSensorStage;
using tarvensim_sensors::low::stages::UpdateKinematicsSensorStage;
using tarvensim_sensors::model::ApparentSensorModel;
using vsd::sensor::JointSensorType;

// Stage dependencies are compared by type name, so the expected names are derived from the types
// and follow a rename.
constexpr std::string_view kForward = tarven_utils::type_name<tarvensim_core::pipeline::forward::ForwardKinematic>();
constexpr std::string_view kCollision = tarven_utils::type_name<tarvensim_collision::low::detect::CollisionStage>();
constexpr std::string_view kContactForces =
    tarven_utils::type_name<tarvensim_collision::low::force::ComputeContactForces>();
constexpr std::string_view kKinematicsStage = tarven_utils::type_name<UpdateKinematicsSensorStage>();

using Deps = std::optional<std::vector<std::string_view>>;

// Dependency lists are compared element by element, so the expected ones are sorted and the order
// written in the tables does not matter.
Deps sorted(std::vector<std::string_view> deps) {
  std::ranges::sort(deps);
  return deps;
}

/// A hinge arm "arm" (joint "hinge") carrying site "tip" 0.5 below its origin, a
/// world site "pad" at the origin and a world site "offset_pad" moved up 0.1.
vsd::World scene() {
  // The scene holds no sensors, so each test adds just the ones it needs. The indices expected
  // below come from this layout: the world is link 0 and the arm link 1, the plane is collider 0
  // and the arm's sphere collider 1.
  vsd::World world;
  Link arm = pendulum_link("arm", {joint(JointType::Revolute, {0, 1, 0}, "hinge")});
  arm.geoms = {geometry(ShapeType::Sphere, {0.05f, 0, 0}, {0, 0, -0.5f})};
  // The two arm sites have the same shape and size and differ only in their offset. That offset
  // alone decides whether a touch sensor needs a sensor frame or can use the link directly.
  arm.sites = {site("tip", SiteShape::Sphere, {0.1f, 0, 0}, {0, 0, -0.5f}),
               site("on_origin", SiteShape::Sphere, {0.1f, 0, 0})};
  world.hierarchy.bodies = {body(std::move(arm))};
  world.hierarchy.geoms = {geometry(ShapeType::Plane, {10, 10, 0.1f}, {0, 0, -2})};
  world.hierarchy.sites = {site("pad", SiteShape::Box, {0.2f, 0.2f, 0.05f}),
                           site("offset_pad", SiteShape::Box, {0.2f, 0.2f, 0.05f}, {0, 0, 0.1f})};
  return world;
}

const SensorModel& sensors(const Model& model) { return model.store().get<SensorModel>(); }

TEST(SensorModelBuilder, WorldWithoutSensorsHasEmptyBatchesAndNoStages) {
  auto model = compile(scene());
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const SensorModel& s = sensors(*model);
  // All batch types are registered even when they hold no sensors, so the lookups below can
  // dereference the result of get.
  ASSERT_EQ(s.batches.batches.size(), 6u);
  EXPECT_EQ(s.batches.get<JointSensorBatch>()->num_sensors(), 0u);
  EXPECT_EQ(s.batches.get<TouchSensorBatch>()->num_sensors(), 0u);
  EXPECT_EQ(s.batches.get<SubtreeSensorBatch>()->num_sensors(), 0u);
  EXPECT_EQ(s.batches.get<ContactSensorBatch>()->num_sensors(), 0u);
  EXPECT_EQ(s.num_values, 0u);
  // Each batch gets an offset even when it is empty, and empty batches do not advance it.
  EXPECT_EQ(s.batch_value_offsets, (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 0}));
  // The empty contact batch still asks for contact forces.
  EXPECT_EQ(s.compute_flags, tarvensim_sensors::low::model::SensorComputeFlags::CONTACTS);
  // The request reaches the contact model too, although no sensor exists.
  EXPECT_TRUE(model->store().get<tarvensim_collision::low::model::ContactModel>().report_flags.need_contact_forces);
  EXPECT_TRUE(model->store().get<ApparentSensorModel>().sensors.empty());
  const auto& pipelines = model->store().get<tarvensim_hl::pipeline::Pipelines>();
  // An empty optional means the stage is not in the graph, which is different from a stage with an
  // empty dependency list.
  EXPECT_EQ(stage_deps<UpdateKinematicsSensorStage>(pipelines.step_graph), std::nullopt);
  EXPECT_EQ(stage_deps<UpdateDynamicsSensorStage>(pipelines.step_graph), std::nullopt);
  EXPECT_EQ(stage_deps<UpdateKinematicsSensorStage>(pipelines.forward_kinematics_graph), std::nullopt);
}

// Checks which sensor stages are added and what they wait for, in the step graph and in the
// forward kinematics graph. The kinematics stage appears when a joint sensor or a sensor frame
// needs it. In the forward kinematics graph it also waits for collision once a touch sensor is
// present; in the step graph it waits only for forward kinematics.
TEST(SensorModelBuilder, StagesFollowWhatTheSensorsRead) {
  struct Case {
    std::string label;
    bool joint;
    std::optional<std::string> touch_site;
    Deps step_kinematics, step_dynamics, fk_kinematics;
  };
  // The two touch-only cases differ in the site alone. "pad" lies on the link origin and needs no
  // frame, so the kinematics stage is absent and the dynamics stage waits only for contact forces.
  // "offset_pad" needs a frame, which brings the kinematics stage in and makes the dynamics stage
  // wait for it.
  const Case cases[] = {
      // The contact batch always runs in the dynamics stage, so any sensor value adds it.
      {"joint only", true, std::nullopt, sorted({kForward}), sorted({kContactForces, kKinematicsStage}),
       sorted({kForward})},
      {"joint and touch", true, "pad", sorted({kForward}), sorted({kContactForces, kKinematicsStage}),
       sorted({kForward, kCollision})},
      {"touch on a link origin", false, "pad", std::nullopt, sorted({kContactForces}), std::nullopt},
      {"touch on a sensor frame", false, "offset_pad", sorted({kForward}), sorted({kContactForces, kKinematicsStage}),
       sorted({kForward, kCollision})},
  };
  for (const Case& c : cases) {
    // Each case starts from a new scene, so sensors do not carry over between cases.
    vsd::World world = scene();
    if (c.joint) world.sensors.joint = {joint_sensor("hinge", JointSensorType::JointPos)};
    if (c.touch_site) world.sensors.touch = {touch_sensor(*c.touch_site)};
    auto model = compile(world);
    ASSERT_TRUE(model.has_value()) << c.label << ": " << model.error().message();
    const auto& pipelines = model->store().get<tarvensim_hl::pipeline::Pipelines>();
    EXPECT_EQ(stage_deps<UpdateKinematicsSensorStage>(pipelines.step_graph), c.step_kinematics) << c.label;
    EXPECT_EQ(stage_deps<UpdateDynamicsSensorStage>(pipelines.step_graph), c.step_dynamics) << c.label;
    EXPECT_EQ(stage_deps<UpdateKinematicsSensorStage>(pipelines.forward_kinematics_graph), c.fk_kinematics) << c.label;
  }
}

TEST(SensorModelBuilder, EntriesLayoutAndLocations) {
  vsd::World world = scene();
  world.sensors.joint = {joint_sensor("hinge", JointSensorType::JointPos, "q"),
                         joint_sensor("hinge", JointSensorType::JointVel, "qd")};
  // The third touch sensor is left unnamed and shares its site with the second, which covers both
  // the missing name and the separate frames checked below.
  world.sensors.touch = {touch_sensor("pad", "pad"), touch_sensor("tip", "tip"), touch_sensor("tip"),
                         touch_sensor("on_origin", "origin")};
  auto model = compile(world);
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const SensorModel& s = sensors(*model);
  EXPECT_EQ(s.num_values, 6u);
  // The joint batch is at position 2 and holds two values, so the touch batch at position 3 starts
  // at 2. Its four values move the offset of the batches after it to 6, which is also the total.
  EXPECT_EQ(s.batch_value_offsets, (std::vector<std::uint64_t>{0, 0, 0, 2, 6, 6}));
  // 0x12 is 0x10 | 0x02. The whole set is compared, so a flag too many fails as well as one too
  // few.
  EXPECT_EQ(s.compute_flags.bits, 0x12);

  const auto& apparent = model->store().get<ApparentSensorModel>();
  ASSERT_EQ(apparent.sensors.size(), 6u);
  using tarvensim_sensors::model::SensedObjectKind;
  using tarvensim_sensors::model::SensorKind;
  EXPECT_EQ(apparent.sensors[1].object.kind, SensedObjectKind::Joint);
  EXPECT_EQ(apparent.sensors[1].kind, SensorKind::Joint);
  // Batch and index together locate a sensor in the low-level model: the batch's position in the
  // list, then the sensor's position inside that batch.
  EXPECT_EQ(apparent.sensors[1].batch, 2u);
  EXPECT_EQ(apparent.sensors[1].index, 1u);
  EXPECT_EQ(apparent.sensors[4].object.kind, SensedObjectKind::Site);
  EXPECT_EQ(apparent.sensors[4].kind, SensorKind::Touch);
  EXPECT_EQ(apparent.sensors[4].batch, 3u);
  // Entries list the two joint sensors before the touch sensors, so entry 4 is the third touch
  // sensor and has index 2 in its batch.
  EXPECT_EQ(apparent.sensors[4].index, 2u);
  EXPECT_EQ(apparent.sensors[4].name, std::nullopt);
  // Six sensors give five names, because the unnamed one is reachable only by its position.
  EXPECT_EQ(apparent.by_name.size(), 5u);
  // The map stores positions in apparent.sensors, here that of the last sensor added.
  EXPECT_EQ(apparent.by_name.at("origin"), 5u);

  // The world site at the origin sits on link 0; each sensor on the offset site "tip"
  // gets its own frame on the arm's link, 0.5 below its origin; a site on the link
  // origin needs no frame.
  const auto& touch = *s.batches.get<TouchSensorBatch>();
  EXPECT_EQ(touch.sensors[0].location, (SensorLocation{SensorLocation::Tag::Link, 0}));
  EXPECT_EQ(touch.sensors[1].location, (SensorLocation{SensorLocation::Tag::Frame, 0}));
  EXPECT_EQ(touch.sensors[2].location, (SensorLocation{SensorLocation::Tag::Frame, 1}));
  EXPECT_EQ(touch.sensors[3].location, (SensorLocation{SensorLocation::Tag::Link, 1}));
  ASSERT_EQ(s.frames.size(), 2u);
  for (const auto& frame : s.frames) {
    EXPECT_EQ(frame.link, 1u);
    EXPECT_TRUE(frame.translation.isApprox(Eigen::Vector3f(0, 0, -0.5f)));
    EXPECT_TRUE(frame.rotation.isIdentity());
  }
  // The world site watches the world's geometry (collider 0), the arm's sites the arm's.
  EXPECT_EQ(touch.sensors[0].colliders, (std::vector<std::uint64_t>{0}));
  // Colliders are chosen by the link that carries the site, so the arm's sensor does not list the
  // plane.
  EXPECT_EQ(touch.sensors[1].colliders, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(touch.sensors[0].shape, 3u);
  // The size is that of the "pad" site, carried over unchanged.
  EXPECT_EQ(touch.sensors[0].size, (std::array<float, 3>{0.2f, 0.2f, 0.05f}));
}

// Each case makes one edit to a valid scene and expects the exact message, so a change in wording
// fails here as well.
TEST(SensorModelBuilder, CompileErrors) {
  struct Case {
    std::string label;
    void (*edit)(vsd::World&);
    std::string message;
  };
  const Case cases[] = {
      {"unknown joint", [](vsd::World& w) { w.sensors.joint = {joint_sensor("elbow", JointSensorType::JointVel)}; },
       "Joint name: 'elbow' not found in the model"},
      {"unknown site", [](vsd::World& w) { w.sensors.touch = {touch_sensor("nowhere")}; }, "invalid site name"},
      {"site on a mocap link",
       [](vsd::World& w) {
         // The site exists and has an offset like any other. The body's mocap flag is what makes
         // the attachment fail, so the name lookup has to succeed before this error can be
         // reached.
         Link marker = pendulum_link("marker", {});
         marker.sites = {site("marker_site", SiteShape::Sphere, {0.1f, 0, 0}, {0, 0, 0.2f})};
         auto b = body(std::move(marker));
         b.mocap = true;
         w.hierarchy.bodies.push_back(std::move(b));
         w.sensors.touch = {touch_sensor("marker_site")};
       },
       "attach sensor to a mocap link is not supported"},
      {"frame sensor on an unnamed link",
       [](vsd::World& w) { w.sensors.frame.emplace_back(); }, "invalid link name: "},
  };
  for (const Case& c : cases) {
    vsd::World world = scene();
    c.edit(world);
    EXPECT_EQ(compile_error(world), c.message) << c.label;
  }
}

// A repeated name is a warning and not a compile error. Both sensors stay in the list, but a
// lookup by name reaches only the later one.
TEST(SensorModelBuilder, SameNameTwiceWarnsAndTheLaterWins) {
  vsd::World world = scene();
  world.sensors.joint = {joint_sensor("hinge", JointSensorType::JointPos, "reading")};
  world.sensors.touch = {touch_sensor("pad", "reading")};
  // The capture has to exist before compile runs, since the warning is logged during compilation.
  LogCapture log;
  auto model = compile(world);
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const auto& apparent = model->store().get<ApparentSensorModel>();
  EXPECT_EQ(apparent.sensors.size(), 2u);
  // Position 1 is the touch sensor; the joint sensor was entered first, at position 0, and its
  // name entry was replaced.
  EXPECT_EQ(apparent.by_name.at("reading"), 1u);
  // Searching for a substring lets the log hold other lines, while still fixing the logger name,
  // the level and the start of the message.
  EXPECT_NE(log.text().find("tarvensim_sensors::builder|warning|two sensors are named \"reading\""),
            std::string::npos)
      << log.text();
}

}  // namespace
