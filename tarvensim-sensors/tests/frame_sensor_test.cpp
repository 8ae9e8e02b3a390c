// Frame sensors on compiled worlds: poses and axes against hand-computed values,
// velocities against finite differences of the poses, accelerometers on a spinning
// body, and the frames and errors of the group builder.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "sensor_world.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_sensors/builtin/low/site.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace {

using namespace sensor_world;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_sensors::builtin::low::SensorLocation;
using tarvensim_sensors::builtin::low::SensorReference;
using tarvensim_sensors::builtin::low::SiteDynamicsSensorBatch;
using tarvensim_sensors::builtin::low::SiteKinematicsSensorBatch;
using vsd::sensor::FrameSensorRef;
using vsd::sensor::FrameSensorType;
using vsd::sensor::ObjectType;

ObjectType site_obj(std::string name) { return vsd::sensor::SiteObject{std::move(name)}; }
ObjectType link_obj(std::string name) { return vsd::sensor::LinkObject{std::move(name)}; }
// The helpers return the variant types themselves, so that world, local and object references can
// stand in the same tables and loops.
const FrameSensorRef kWorld = vsd::sensor::WorldFrame{};
const FrameSensorRef kLocal = vsd::sensor::LocalFrame{};
FrameSensorRef relative_to(ObjectType object) { return vsd::sensor::ObjectFrame{std::move(object)}; }

vsd::sensor::FrameSensor frame_sensor(std::string name, ObjectType object, FrameSensorRef ref, FrameSensorType type) {
  vsd::sensor::FrameSensor s;
  s.name = std::move(name);
  s.object_type = std::move(object);
  s.ref_frame = std::move(ref);
  s.sensor_type = type;
  return s;
}

// Takes degrees and an axis of any non-zero length; the axis is normalized here because AngleAxis
// expects a unit vector.
Eigen::Quaternionf about(float degrees, Eigen::Vector3f axis) {
  return Eigen::Quaternionf(Eigen::AngleAxisf(degrees * static_cast<float>(M_PI) / 180.0f, axis.normalized()));
}

// The fatal size check leaves only this helper, not the calling test, so a caller with a wrong
// size carries on with its next comparison. It has to return void for ASSERT_EQ to compile.
void expect_near(const std::vector<float>& got, const std::vector<float>& want, float tolerance,
                 const std::string& label) {
  ASSERT_EQ(got.size(), want.size()) << label;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tolerance) << label << " [" << k << "]";
}

std::vector<float> as_vector(const Eigen::Vector3f& v) { return {v.x(), v.y(), v.z()}; }

TEST(FrameSensors, PosesAndAxesOfFixedSites) {
  struct Case {
    std::string label;
    ObjectType object;
    FrameSensorRef ref;
    FrameSensorType type;
    std::vector<float> expected;
  };
  // sin 45° = cos 45°, the two non-zero parts of a quarter-turn quaternion. Quaternions are listed
  // as x, y, z, w, so a quarter turn about z is (0, 0, h, h).
  const float h = std::sqrt(0.5f);
  // A vector is read in a reference frame by multiplying with the transpose of that frame's
  // rotation. The x axis of "turned" is (0, 1, 0) in the world; the axes of "ref_x" are x, z and
  // −y, so it reads (0, 0, −1) there. For positions the origins are subtracted first: (1, 1, 0) −
  // (1, 0, 0) = (0, 1, 0), which is the x axis of "ref_z" and so reads (1, 0, 0).
  const Case cases[] = {
      {"quaternion in world axes", site_obj("turned"), kWorld, FrameSensorType::FrameQuat, {0, 0, h, h}},
      {"quaternion in own axes", site_obj("turned"), kLocal, FrameSensorType::FrameQuat, {0, 0, 0, 1}},
      {"x axis in world axes", site_obj("turned"), kWorld, FrameSensorType::XAxis, {0, 1, 0}},
      {"y axis in world axes", site_obj("turned"), kWorld, FrameSensorType::YAxis, {-1, 0, 0}},
      {"z axis in own axes", site_obj("turned"), kLocal, FrameSensorType::ZAxis, {0, 0, 1}},
      {"x axis against a frame turned alike", site_obj("turned"), relative_to(site_obj("ref_z")),
       FrameSensorType::XAxis, {1, 0, 0}},
      {"x axis against a frame turned about x", site_obj("turned"), relative_to(site_obj("ref_x")),
       FrameSensorType::XAxis, {0, 0, -1}},
      {"position in world axes", site_obj("at_110"), kWorld, FrameSensorType::FramePos, {1, 1, 0}},
      {"position in own axes", site_obj("at_110"), kLocal, FrameSensorType::FramePos, {0, 0, 0}},
      {"position against a shifted, turned frame", site_obj("at_110"), relative_to(site_obj("ref_z")),
       FrameSensorType::FramePos, {1, 0, 0}},
      {"quaternion against a frame turned alike", site_obj("at_110"), relative_to(site_obj("ref_z")),
       FrameSensorType::FrameQuat, {0, 0, 0, 1}},
      {"accelerometer at rest", site_obj("at_110"), kWorld, FrameSensorType::FrameLinAcc, {0, 0, 9.81f}},
      {"accelerometer at rest in own axes", site_obj("turned"), kLocal, FrameSensorType::FrameLinAcc,
       {0, 0, 9.81f}},
      {"accelerometer at rest against a frame turned about x", site_obj("at_110"), relative_to(site_obj("ref_x")),
       FrameSensorType::FrameLinAcc, {0, 9.81f, 0}},
      {"velocity of a fixed site", site_obj("at_110"), kWorld, FrameSensorType::FrameLinVel, {0, 0, 0}},
  };
  vsd::World world;
  world.hierarchy.sites = {site("turned", SiteShape::Sphere, {0.1f, 0, 0}, {0, 0, 0}, about(90, {0, 0, 1})),
                           site("at_110", SiteShape::Sphere, {0.1f, 0, 0}, {1, 1, 0}, about(90, {0, 0, 1})),
                           site("ref_z", SiteShape::Sphere, {0.1f, 0, 0}, {1, 0, 0}, about(90, {0, 0, 1})),
                           site("ref_x", SiteShape::Sphere, {0.1f, 0, 0}, {0, 0, 0}, about(90, {1, 0, 0}))};
  // The label doubles as the sensor's name and is used to look its values up again, so labels must
  // be unique.
  for (const Case& c : cases) world.sensors.frame.push_back(frame_sensor(c.label, c.object, c.ref, c.type));
  Sim sim(world);
  // One step is enough to fill the values, and fixed sites do not move during it.
  sim.step();
  for (const Case& c : cases) expect_near(sim.values(c.label), c.expected, 1e-5f, c.label);
}

TEST(FrameSensors, QuaternionOfARotationMatrix) {
  const float h = std::sqrt(0.5f);
  Eigen::Matrix3f tie;  // 180° about (1, 1, 0)/√2: M00 = M11 > M22, trace −1.
  // The two largest diagonal entries are equal here, which tests the choice of branch when neither
  // x nor y is larger.
  tie << 0, 1, 0, 1, 0, 0, 0, 0, -1;
  struct Case {
    std::string label;
    Eigen::Matrix3f m;
    Eigen::Vector4f expected;
  };
  // A quaternion and its negative describe the same rotation, but the comparison below tells them
  // apart, so these values also fix the sign. The half turns have trace −1 and w = 0, where a
  // formula that divides by w would fail.
  const Case cases[] = {
      {"identity", Eigen::Matrix3f::Identity(), {0, 0, 0, 1}},
      {"half turn about x takes the x branch", Eigen::Vector3f(1, -1, -1).asDiagonal(), {1, 0, 0, 0}},
      {"half turn about y", Eigen::Vector3f(-1, 1, -1).asDiagonal(), {0, 1, 0, 0}},
      {"half turn about z", Eigen::Vector3f(-1, -1, 1).asDiagonal(), {0, 0, 1, 0}},
      {"tie of x and y takes the y branch", tie, {h, h, 0, 0}},
      {"quarter turn about z", about(90, {0, 0, 1}).toRotationMatrix(), {0, 0, h, h}},
  };
  for (const Case& c : cases) {
    const Eigen::Vector4f q = tarvensim_sensors::builtin::low::quaternion_xyzw(c.m);
    EXPECT_TRUE(q.isApprox(c.expected, 1e-6f)) << c.label << ": " << q.transpose();
  }
  // Any rotation comes back as a unit quaternion of the same rotation.
  for (int k = 0; k < 50; ++k) {
    // The angles run from −180° to about 177.7°. The z part of 0.5 keeps the axis from ever being
    // zero before it is normalized.
    const Eigen::Quaternionf r = about(7.3f * k - 180.0f, Eigen::Vector3f(std::sin(k), std::cos(3 * k), 0.5f));
    const Eigen::Vector4f q = tarvensim_sensors::builtin::low::quaternion_xyzw(r.toRotationMatrix());
    // Eigen's constructor takes w first, while quaternion_xyzw returns it last.
    const Eigen::Quaternionf back(q[3], q[0], q[1], q[2]);
    EXPECT_NEAR(back.norm(), 1.0f, 1e-5f) << k;
    // Matrices are compared instead of quaternions because the sign of the result is free for an
    // arbitrary rotation.
    EXPECT_TRUE(back.toRotationMatrix().isApprox(r.toRotationMatrix(), 1e-5f)) << k;
  }
}

/// A link on a slide along x and a hinge about a slanted axis, with a turned site
/// off its origin and a fixed world site "ref" turned about x.
vsd::World slider_arm() {
  vsd::World world;
  // The joint order fixes the layout of the position and velocity vectors: the slide is entry 0
  // and the hinge entry 1.
  Link arm = pendulum_link("arm", {joint(JointType::Slide, {1, 0, 0}, "slide"),
                                   joint(JointType::Revolute, Eigen::Vector3f(0.3f, 1, 0.2f).normalized(), "hinge")});
  // The offset makes the hinge add to the site's linear velocity, and the turn makes the site's
  // own axes differ from those of the link. Without them "tip" and "arm" would test the same
  // thing.
  arm.sites = {site("tip", SiteShape::Sphere, {0.05f, 0, 0}, {0.2f, -0.1f, -0.5f}, about(40, {1, 2, 3}))};
  world.hierarchy.bodies = {body(std::move(arm))};
  world.hierarchy.sites = {site("ref", SiteShape::Sphere, {0.05f, 0, 0}, {0.5f, 0, 1}, about(90, {1, 0, 0}))};
  // The first part becomes the prefix of the sensor names, such as "tip v local", which the
  // velocity test puts together again to read them.
  const std::pair<std::string, ObjectType> objects[] = {{"tip", site_obj("tip")}, {"arm", link_obj("arm")}};
  for (const auto& [name, object] : objects) {
    world.sensors.frame.push_back(frame_sensor(name + " pos", object, kWorld, FrameSensorType::FramePos));
    world.sensors.frame.push_back(frame_sensor(name + " quat", object, kWorld, FrameSensorType::FrameQuat));
    world.sensors.frame.push_back(frame_sensor(name + " ref pos", object, relative_to(site_obj("ref")),
                                               FrameSensorType::FramePos));
    // The three pairs must have one common type for this list to compile, which works because
    // relative_to already returns a FrameSensorRef.
    for (const auto& [ref_name, ref] : {std::pair{"world", kWorld}, std::pair{"local", kLocal},
                                        std::pair{"ref", relative_to(site_obj("ref"))}}) {
      world.sensors.frame.push_back(
          frame_sensor(name + " v " + ref_name, object, ref, FrameSensorType::FrameLinVel));
      world.sensors.frame.push_back(
          frame_sensor(name + " w " + ref_name, object, ref, FrameSensorType::FrameAngVel));
    }
  }
  return world;
}

// Runs only the forward kinematics graph, so positions and velocities stay as the test set them
// and no time passes. A full step would move the state away from the instant being checked.
void run_forward_kinematics(Sim& sim) {
  const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph;
  tarvensim_core::pipeline::step_world(graph, sim.model, sim.state);
}

Eigen::Vector3f vec3(const std::vector<float>& v) { return {v.at(0), v.at(1), v.at(2)}; }
// The sensor writes w last and Eigen takes it first, hence the index order; at() throws if fewer
// values arrive.
Eigen::Matrix3f rotation(const std::vector<float>& xyzw) {
  return Eigen::Quaternionf(xyzw.at(3), xyzw.at(0), xyzw.at(1), xyzw.at(2)).toRotationMatrix();
}

TEST(FrameSensors, VelocitiesAreTheRatesOfThePoses) {
  Sim sim(slider_arm());
  // Slide at 0.3 moving at −0.8, hinge at 0.7 turning at 2.5. Both move at once, so the checked
  // velocities mix the two joints.
  const std::vector<float> q0 = {0.3f, 0.7f}, qd = {-0.8f, 2.5f};
  const float dt = 1e-3f;
  // Places the arm where it would be at time t if it kept its joint velocities, then refreshes the
  // sensors. For t = dt the joints are at 0.2992 and 0.7025.
  const auto poses_at = [&](float t) {
    const float q[] = {q0[0] + t * qd[0], q0[1] + t * qd[1]};
    EXPECT_TRUE(sim.state.set_dof_pos(sim.model, q).has_value());
    sim.state.try_get_mut<DofKinematics>()->dof_vel = qd;
    run_forward_kinematics(sim);
  };
  // Rotation of the fixed site "ref". Its transpose takes world vectors into the reference axes.
  const Eigen::Matrix3f a = about(90, {1, 0, 0}).toRotationMatrix();
  for (const std::string name : {"tip", "arm"}) {
    poses_at(-dt);
    const Eigen::Vector3f p_before = vec3(sim.values(name + " pos"));
    const Eigen::Vector3f r_before = vec3(sim.values(name + " ref pos"));
    const Eigen::Matrix3f l_before = rotation(sim.values(name + " quat"));
    poses_at(dt);
    const Eigen::Vector3f p_after = vec3(sim.values(name + " pos"));
    const Eigen::Vector3f r_after = vec3(sim.values(name + " ref pos"));
    const Eigen::Matrix3f l_after = rotation(sim.values(name + " quat"));
    // Must come last: the velocity sensors read below have to belong to the middle of the
    // interval, where a central difference matches the derivative up to an error of order dt².
    poses_at(0);
    const Eigen::Matrix3f l = rotation(sim.values(name + " quat"));

    const Eigen::Vector3f v = (p_after - p_before) / (2 * dt);
    // Multiplying the later rotation by the transpose of the earlier one gives the turn between
    // them in world axes. The opposite order would give it in the link's or site's own axes. At
    // 2.5 rad/s over 2 ms the angle is about 0.005 rad.
    const Eigen::AngleAxisf turn(Eigen::Matrix3f(l_after * l_before.transpose()));
    const Eigen::Vector3f w = turn.axis() * turn.angle() / (2 * dt);
    // Guards against an empty comparison: if the arm did not move, zeros would agree with zeros in
    // the checks below.
    ASSERT_GT(v.norm(), 0.5f) << name;
    ASSERT_GT(w.norm(), 1.0f) << name;
    const float tol = 2e-3f;
    expect_near(sim.values(name + " v world"), as_vector(v), tol, name + " linear, world");
    expect_near(sim.values(name + " w world"), as_vector(w), tol, name + " angular, world");
    // The local reading is the world velocity turned into the object's own axes. It is not a
    // velocity relative to the object, which would be zero.
    expect_near(sim.values(name + " v local"), as_vector(l.transpose() * v), tol, name + " linear, own axes");
    expect_near(sim.values(name + " w local"), as_vector(l.transpose() * w), tol, name + " angular, own axes");
    // The reference is fixed: the relative velocity is the rate of the relative position.
    expect_near(sim.values(name + " v ref"), as_vector((r_after - r_before) / (2 * dt)), tol, name + " vs ref");
    // Reaches the same sensor value by a second route, turning the world velocity into the axes of
    // the fixed reference.
    expect_near(sim.values(name + " v ref"), as_vector(a.transpose() * v), tol, name + " linear, ref axes");
    expect_near(sim.values(name + " w ref"), as_vector(a.transpose() * w), tol, name + " angular, ref axes");
  }
}

TEST(FrameSensors, AccelerometerOnASpinningBodyReadsTheCentripetalPull) {
  // A body spinning freely about the vertical axis: no torque, so ω stays constant.
  constexpr float kOmega = 3.0f, kRadius = 0.4f, kG = 9.81f;
  vsd::World world;
  // The centre of mass of this link lies below its origin and therefore on the vertical spin axis,
  // so gravity has no lever arm to change the spin.
  Link rotor = pendulum_link("rotor", {joint(JointType::Revolute, {0, 0, 1}, "spin")});
  // The site sits on the body's x axis, so its distance from the spin axis is kRadius, and its
  // quarter turn gives it axes unlike those of the body.
  rotor.sites = {site("rim", SiteShape::Sphere, {0.05f, 0, 0}, {kRadius, 0, 0}, about(90, {1, 0, 0}))};
  world.hierarchy.bodies = {body(std::move(rotor))};
  world.hierarchy.sites = {site("ref", SiteShape::Sphere, {0.05f, 0, 0}, {0, 0, 0}, about(90, {0, 1, 0}))};
  // The measured angle tells the loop which way the body points, so the expected values do not
  // depend on how the step integrates the spin.
  world.sensors.joint = {joint_sensor("spin", vsd::sensor::JointSensorType::JointPos, "angle")};
  world.sensors.frame = {frame_sensor("world", site_obj("rim"), kWorld, FrameSensorType::FrameLinAcc),
                         frame_sensor("local", site_obj("rim"), kLocal, FrameSensorType::FrameLinAcc),
                         frame_sensor("ref", site_obj("rim"), relative_to(site_obj("ref")),
                                      FrameSensorType::FrameLinAcc),
                         frame_sensor("on axis", link_obj("rotor"), kLocal, FrameSensorType::FrameLinAcc)};
  world.simulate_option.timestep = 0.002f;
  Sim sim(world);
  // Set on the state after construction, since the body has no motor or torque to bring it up to
  // speed.
  sim.state.try_get_mut<DofKinematics>()->dof_vel = {kOmega};
  const Eigen::Matrix3f site_turn = about(90, {1, 0, 0}).toRotationMatrix();
  const Eigen::Matrix3f ref_turn = about(90, {0, 1, 0}).toRotationMatrix();
  for (int k = 0; k < 100; ++k) {
    sim.step();
    const float angle = sim.value("angle");
    const Eigen::Matrix3f body_turn = about(angle * 180.0f / static_cast<float>(M_PI), {0, 0, 1}).toRotationMatrix();
    // The body's x axis points from the spin axis to the site, so its negative points back toward
    // the axis.
    const Eigen::Vector3f toward_axis = -(body_turn * Eigen::Vector3f::UnitX());
    // The centripetal part is 3² · 0.4 = 3.6, and gravity adds 9.81 upward as it does at rest. At
    // angle 0 the world reading would be (−3.6, 0, 9.81), the local one (−3.6, 9.81, 0) and the
    // one in the axes of "ref" (−9.81, 0, −3.6).
    const Eigen::Vector3f expected = kOmega * kOmega * kRadius * toward_axis + Eigen::Vector3f(0, 0, kG);
    const std::string at = " step " + std::to_string(k);
    expect_near(sim.values("world"), as_vector(expected), 2e-3f, "world" + at);
    // The site's world rotation is the body's turn followed on the right by the site's fixed turn;
    // its transpose brings the expected vector into the site's axes.
    expect_near(sim.values("local"), as_vector((body_turn * site_turn).transpose() * expected), 2e-3f, "local" + at);
    expect_near(sim.values("ref"), as_vector(ref_turn.transpose() * expected), 2e-3f, "ref" + at);
    // The link origin lies on the spin axis, where the radius is zero, so only the gravity part
    // remains at any angle.
    expect_near(sim.values("on axis"), {0, 0, kG}, 2e-3f, "on axis" + at);
  }
  // At 3 rad/s, 100 steps of 0.002 s turn the body by about 0.6 rad. This makes sure the loop did
  // not test a body that stood still.
  EXPECT_GT(std::abs(sim.value("angle")), 0.3f);
}

TEST(FrameSensorGroup, LocationsReferencesFlagsAndFrames) {
  vsd::World world = slider_arm();
  // Replaces the sensors of slider_arm. The acceleration sensor goes to the dynamics batch and the
  // other three to the kinematics batch, where they keep their order.
  world.sensors.frame = {frame_sensor("own", link_obj("arm"), kWorld, FrameSensorType::XAxis),
                         frame_sensor("tip", site_obj("tip"), kLocal, FrameSensorType::FramePos),
                         frame_sensor("tip again", site_obj("tip"), kWorld, FrameSensorType::FrameLinAcc),
                         frame_sensor("vs own link", link_obj("arm"), relative_to(link_obj("arm")),
                                      FrameSensorType::FrameQuat)};
  auto model = compile(world);
  ASSERT_TRUE(model.has_value()) << model.error().message();
  const auto& s = model->store().get<tarvensim_sensors::low::model::SensorModel>();
  const auto& kinematics = *s.batches.get<SiteKinematicsSensorBatch>();
  const auto& dynamics = *s.batches.get<SiteDynamicsSensorBatch>();
  // These counts must hold before the indexing below, so they are fatal.
  ASSERT_EQ(kinematics.sensors.size(), 3u);
  ASSERT_EQ(dynamics.sensors.size(), 1u);
  // Taken from the compiled sensor so that the test does not depend on how links are numbered.
  const std::uint64_t arm = kinematics.sensors[0].location.index;
  EXPECT_EQ(kinematics.sensors[0].location, (SensorLocation{SensorLocation::Tag::Link, arm}));
  // Each sensor on the site gets its own frame; a reference always gets one.
  EXPECT_EQ(kinematics.sensors[1].location, (SensorLocation{SensorLocation::Tag::Frame, 0}));
  EXPECT_EQ(kinematics.sensors[1].reference.tag, SensorReference::Tag::Local);
  // Frame numbers run through both batches: this sensor gets frame 1 after the frame 0 of "tip",
  // although it is the first entry of its own batch.
  EXPECT_EQ(dynamics.sensors[0].location, (SensorLocation{SensorLocation::Tag::Frame, 1}));
  EXPECT_EQ(kinematics.sensors[2].location, (SensorLocation{SensorLocation::Tag::Link, arm}));
  // The reference is the arm's own frame, which a sensed object would use without an extra frame,
  // yet here it takes frame 2.
  EXPECT_EQ(kinematics.sensors[2].reference, (SensorReference{SensorReference::Tag::Object, 2}));
  ASSERT_EQ(s.frames.size(), 3u);
  EXPECT_EQ(s.frames[2].link, arm);
  // The stored frame carries no turn of its own because the reference coincides with the link
  // frame.
  EXPECT_TRUE(s.frames[2].rotation.isIdentity());
  EXPECT_EQ(kinematics.flags.bits, 0x02);
  EXPECT_EQ(dynamics.get_prev_compute_flags().bits, 0x03);
  // Three values for the axis, three for the position, four for the quaternion and three for the
  // acceleration, 13 in all across both batches.
  EXPECT_EQ(s.num_values, 3u + 3u + 4u + 3u);
  const auto& apparent = model->store().get<tarvensim_sensors::model::ApparentSensorModel>();
  using tarvensim_sensors::model::SensedObjectKind;
  using tarvensim_sensors::model::SensorKind;
  // The name leads to the batch and to the place within it. "tip again" is third in the world's
  // list but index 0 of batch 1, so the list position cannot be used to find its values.
  const auto& acc = apparent.sensors.at(apparent.by_name.at("tip again"));
  EXPECT_EQ(acc.kind, SensorKind::Frame);
  EXPECT_EQ(acc.object.kind, SensedObjectKind::Site);
  EXPECT_EQ(acc.batch, 1u);
  EXPECT_EQ(acc.index, 0u);
  EXPECT_EQ(apparent.sensors.at(apparent.by_name.at("own")).object.kind, SensedObjectKind::Link);
}

TEST(FrameSensorGroup, ObjectsOnTheirLinkFrameNeedNoSensorFrame) {
  struct Case {
    std::string label;
    ObjectType object;
    std::optional<Eigen::Vector3f> frame_translation;  // absent: the sensor sits on its link
  };
  // "hand" has no joint of its own, so it is merged into the arm and its offset (0, 0, −1) must
  // survive as the translation of a sensor frame. The objects without an expected translation
  // coincide with the link that carries them.
  const Case cases[] = {
      {"own frame of a link", link_obj("arm"), std::nullopt},
      {"link merged over a fixed joint", link_obj("hand"), Eigen::Vector3f(0, 0, -1)},
      {"geometry on its link origin", vsd::sensor::GeomObject{"plain"}, std::nullopt},
      {"geometry off its link origin", vsd::sensor::GeomObject{"knob"}, Eigen::Vector3f(0.1f, 0, 0)},
      {"site on its link origin", site_obj("centre"), std::nullopt},
  };
  for (const Case& c : cases) {
    vsd::World world = slider_arm();
    // A reference into the world's body list, so the edits below change the world that is
    // compiled. Adding bodies while it is in use could leave it dangling.
    Link& arm = world.hierarchy.bodies[0].link;
    Geometry plain = geometry(ShapeType::Sphere, {0.05f, 0, 0});
    plain.name = "plain";
    Geometry knob = geometry(ShapeType::Sphere, {0.05f, 0, 0}, {0.1f, 0, 0});
    knob.name = "knob";
    arm.geoms = {plain, knob};
    arm.sites.push_back(site("centre", SiteShape::Sphere, {0.05f, 0, 0}));
    Link hand;
    hand.name = "hand";
    hand.local_translation = {0, 0, -1};
    arm.children = {hand};
    // Replacing the list leaves a single sensor, so an entry in the frame list can only come from
    // this case.
    world.sensors.frame = {frame_sensor("s", c.object, kWorld, FrameSensorType::FramePos)};
    auto model = compile(world);
    ASSERT_TRUE(model.has_value()) << c.label << ": " << model.error().message();
    const auto& s = model->store().get<tarvensim_sensors::low::model::SensorModel>();
    const SensorLocation location = s.batches.get<SiteKinematicsSensorBatch>()->sensors.at(0).location;
    if (!c.frame_translation) {
      EXPECT_EQ(location.tag, SensorLocation::Tag::Link) << c.label;
      // The tag alone would not show a frame that was created and then left unused, so the list is
      // checked as well.
      EXPECT_TRUE(s.frames.empty()) << c.label;
      continue;
    }
    EXPECT_EQ(location, (SensorLocation{SensorLocation::Tag::Frame, 0})) << c.label;
    // Fatal because the next line reads element 0.
    ASSERT_EQ(s.frames.size(), 1u) << c.label;
    EXPECT_TRUE(s.frames[0].translation.isApprox(*c.frame_translation)) << c.label;
  }
}

TEST(FrameSensorGroup, CentreOfMassFrameOfALink) {
  vsd::World world = slider_arm();
  world.sensors.frame = {frame_sensor("com world", vsd::sensor::LinkInertiaObject{"arm"}, kWorld,
                                      FrameSensorType::FramePos),
                         frame_sensor("origin", link_obj("arm"), kWorld, FrameSensorType::FramePos),
                         frame_sensor("axes", link_obj("arm"), kWorld, FrameSensorType::FrameQuat)};
  Sim sim(world);
  // No step is taken, so the values come from the starting pose.
  run_forward_kinematics(sim);
  // pendulum_link puts the centre of mass 0.5 below the link origin.
  const Eigen::Vector3f expected =
      vec3(sim.values("origin")) + rotation(sim.values("axes")) * Eigen::Vector3f(0, 0, -0.5f);
  expect_near(sim.values("com world"), as_vector(expected), 1e-5f, "centre of mass");
}

TEST(FrameSensorGroup, CompileErrors) {
  struct Case {
    std::string label;
    vsd::sensor::FrameSensor sensor;
    std::string message;
  };
  // References are resolved as well as sensed objects, so an unknown site gives the same message
  // in either role. Mocap links are refused in both roles too, but with different messages.
  const Case cases[] = {
      {"unknown link", frame_sensor("a", link_obj("nobody"), kWorld, FrameSensorType::FramePos),
       "invalid link name: nobody"},
      {"unknown inertial frame", frame_sensor("a", vsd::sensor::LinkInertiaObject{"nobody"}, kWorld,
                                               FrameSensorType::FramePos),
       "invalid link name: nobody"},
      {"unknown geometry", frame_sensor("a", vsd::sensor::GeomObject{"rock"}, kWorld, FrameSensorType::FramePos),
       "Geom name: 'rock' not found in the model"},
      {"unknown site", frame_sensor("a", site_obj("nowhere"), kWorld, FrameSensorType::FramePos),
       "invalid site name"},
      {"unknown reference", frame_sensor("a", site_obj("tip"), relative_to(site_obj("nowhere")),
                                         FrameSensorType::FramePos),
       "invalid site name"},
      {"sensed mocap link", frame_sensor("a", site_obj("marker_site"), kWorld, FrameSensorType::FramePos),
       "attach sensor to a mocap link is not supported"},
      {"reference on a mocap link", frame_sensor("a", site_obj("tip"), relative_to(link_obj("marker")),
                                                 FrameSensorType::FramePos),
       "sensor reference to a mocap link is not supported"},
  };
  for (const Case& c : cases) {
    vsd::World world = slider_arm();
    // The marker is added in every case, including those that do not use it, so its presence alone
    // must not cause an error.
    Link marker = pendulum_link("marker", {});
    // The sensed mocap case names this site and not the link, so the refusal has to follow the
    // site to the link that carries it.
    marker.sites = {site("marker_site", SiteShape::Sphere, {0.1f, 0, 0}, {0, 0, 0.2f})};
    auto b = body(std::move(marker));
    b.mocap = true;
    world.hierarchy.bodies.push_back(std::move(b));
    // With only this sensor in the world, the message can only come from the case under test.
    world.sensors.frame = {c.sensor};
    EXPECT_EQ(compile_error(world), c.message) << c.label;
  }
}

}  // namespace
