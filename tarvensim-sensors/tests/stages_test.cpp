// The sensor stages on compiled worlds: sensor frames follow their sites, and the
// link accelerations handed to batches read −g for a body at rest.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "sensor_world.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/options/gravity_override.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/model/sensor_batch.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"

namespace {

using namespace sensor_world;
using tarvensim_sensors::low::model::SensorComputeContext;
using tarvensim_sensors::low::model::SensorComputeFlags;

/// Copies the linear acceleration of link 1 into its three values.
struct Probe {};
// Probe has no fields because the link index is fixed at 1 in compute_sensor_values, so adding one
// empty probe is enough to get a reading.
class LinkOneAccelerationBatch final
    : public tarvensim_sensors::low::model::SensorBatch<LinkOneAccelerationBatch, Probe> {
public:
  // Three floats, one per axis. Together with the one value of the touch sensor in
  // hanging_pendulum this gives the four values the acceleration test asserts.
  static std::uint64_t value_count(const Probe&) { return 3; }
  void compute_sensor_values(const SensorComputeContext& ctx) const override {
    // Without accelerations the batch writes nothing and the values keep what they held before.
    if (!ctx.link_accelerations) return;
    for (int k = 0; k < 3; ++k) ctx.values[k] = (*ctx.link_accelerations)[1].linear()[k];
  }
  // Declares that this batch reads link accelerations, the input compute_sensor_values looks for
  // in its context.
  SensorComputeFlags get_prev_compute_flags() const override { return SensorComputeFlags::LINK_ACCELERATIONS; }
};

}  // namespace

TARVEN_TYPE_NAME(LinkOneAccelerationBatch, "LinkOneAccelerationBatch");

namespace {

/// A pendulum hanging at rest from a hinge at the origin, with site "tip" at its
/// end (a sensor frame) watched by a touch sensor, so both sensor stages run.
vsd::World hanging_pendulum() {
  vsd::World world;
  // The hinge axis is y and the bob hangs along −z, so gravity exerts no torque about it at angle
  // zero and the pendulum stays at rest until a test moves it.
  Link bob = pendulum_link("bob", {joint(JointType::Revolute, {0, 1, 0}, "j")});
  // The site is both shifted sideways and turned by 0.4 rad, so its frame differs from the link
  // frame in rotation and translation. A sensor stage that copied the link transform would fail
  // the frame test.
  bob.sites = {site("tip", SiteShape::Sphere, {0.1f, 0, 0}, {0.1f, 0, -0.5f},
                    Eigen::Quaternionf(Eigen::AngleAxisf(0.4f, Eigen::Vector3f::UnitZ())))};
  world.hierarchy.bodies = {body(std::move(bob))};
  world.sensors.touch = {touch_sensor("tip", "tip")};
  world.simulate_option.timestep = 0.002f;
  return world;
}

TEST(SensorStages, FrameTransformsFollowTheirSite) {
  Sim sim(hanging_pendulum());
  // Starting 0.9 rad away from equilibrium makes the bob swing, so each step brings a new pose.
  // From rest, a frame left over from an earlier step would still match.
  const float start[] = {0.9f};
  ASSERT_TRUE(sim.state.set_dof_pos(sim.model, start).has_value());
  const auto& sites = sim.model.store().get<tarvensim_sites::model::SiteModel>();
  // The view works out the site's world pose from the model and the state, independently of the
  // sensor frame buffer it is compared with.
  const tarvensim_sites::model::SiteView view{sites.sites.at(0),
                                              sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>(),
                                              sim.model.store().get<tarvensim_core::model::scene::LowPhyScene>()};
  for (int k = 0; k < 50; ++k) {
    sim.step();
    // The link transforms the step's forward kinematics left in the world.
    const auto expected = view.get_world_transform(sim.state);
    // No stage runs between the step and this call, so the frames compared below are the ones the
    // step left in the pooled pipeline data. The handle lives for one iteration and is gone before
    // the next step.
    auto pipeline = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    const auto& frames = pipeline->data.get<tarvensim_sensors::low::data::SensorFrameKinematics>();
    // This has to be a fatal assertion, since the next lines index element 0.
    ASSERT_EQ(frames.transforms.size(), 1u);
    EXPECT_TRUE(frames.transforms[0].rotation.isApprox(expected.rotation, 1e-5f)) << k;
    EXPECT_TRUE(frames.transforms[0].translation.isApprox(expected.translation, 1e-5f)) << k;
  }
}

TEST(SensorStages, LinkAccelerationsOfABodyAtRestReadMinusGravity) {
  // Each expected value is the negated effective gravity: a body at rest under (0, 0, −4) reads
  // (0, 0, 4), and with gravity disabled it reads zero.
  struct Case {
    const char* label;
    bool disable_gravity;
    std::optional<Eigen::Vector3f> gravity_override;
    Eigen::Vector3f expected;
  };
  const Case cases[] = {
      {"gravity", false, std::nullopt, {0, 0, 9.81f}},
      {"gravity disabled", true, std::nullopt, {0, 0, 0}},
      {"world override", false, Eigen::Vector3f(0, 0, -4.0f), {0, 0, 4.0f}},
  };
  for (const Case& c : cases) {
    Sim sim(hanging_pendulum());
    // The probe joins a model that is already compiled, so the order below matters: add the batch,
    // lay out the values again so that it gets its own range, and only then build the state, whose
    // value buffer is sized for all four values.
    auto& sensors = *sim.model.store_mut().try_get_mut<tarvensim_sensors::low::model::SensorModel>();
    auto probe = std::make_unique<LinkOneAccelerationBatch>();
    probe->add({});
    sensors.add_batch(std::move(probe));
    sensors.layout_values();
    sim.model.store_mut().try_get_mut<tarvensim_core::model::options::Options>()->disable_gravity = c.disable_gravity;
    sim.state = tarvensim_hl::model::make_data(sim.model);
    // The override is stored in the state, not in the model, so it must follow make_data, which
    // replaces the whole state.
    if (c.gravity_override) tarvensim_core::model::options::set_gravity_override(sim.state, *c.gravity_override);
    sim.step(5);
    const auto& values = sim.state.get<tarvensim_sensors::low::data::SensorData>().values;
    ASSERT_EQ(values.size(), 4u) << c.label;
    // Index 0 belongs to the touch sensor that was compiled with the world. The probe batch was
    // added after it and fills indices 1 to 3.
    const Eigen::Vector3f read(values[1], values[2], values[3]);
    EXPECT_TRUE((read - c.expected).norm() < 1e-4f) << c.label << ": " << read.transpose();
  }
}

}  // namespace
