// Handed-over world states into the simulator: by index, extra states dropped with a
// warning, link poses recomputed; nothing without a model.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/slide_model.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_viewer/viewer/transform_sync.hpp"

namespace tarven_viewer::viewer::transform_sync {
namespace {

using namespace tarven_viewer_test;

// Each search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The surplus state is not an error: the call still returns a value, and the skipped index shows
// up in the log alone.
TEST(ApplyWorldData, TwoStatesIntoOneWorldApplyTheFirstAndWarnAboutTheSecond) {
  tarvensim::TarvenSim sim = slide_sim(1);
  std::vector<tarvensim_core::data::InstanceState> states;
  states.push_back(cart_at(sim, 0.3F));
  states.push_back(cart_at(sim, 0.7F));
  // The capture has to exist before the call, or the messages counted below would be missed.
  const tarven_log_testing::LogCapture log;
  ASSERT_TRUE(apply_world_data(std::move(states), sim).has_value());

  ASSERT_EQ(sim.instances.instances.size(), 1U);
  // The joint value is expected back unchanged, so it is compared exactly; the origin below has
  // gone through kinematics arithmetic and gets a tolerance.
  EXPECT_EQ(cart_dof(sim, 0), 0.3F);
  // Forward kinematics ran: the cart's origin is its start (0, 0, 1) moved 0.3 along x.
  EXPECT_NEAR(cart_origin_x(sim, 0), 0.3F, 1e-6F);
  EXPECT_EQ(count_of(log.text(), "|warning|Tried to update instance #1 but only 1 instances exist"), 1) << log.text();
  EXPECT_EQ(count_of(log.text(), "|debug|Updated Data for instance #0"), 1) << log.text();
  EXPECT_EQ(count_of(log.text(), "|info|Data updated in TarvenSim, visuals will sync automatically"), 1);
}

TEST(ApplyWorldData, StatesGoToTheWorldsOfTheirIndex) {
  tarvensim::TarvenSim sim = slide_sim(3);
  std::vector<tarvensim_core::data::InstanceState> states;
  states.push_back(cart_at(sim, -0.2F));
  states.push_back(cart_at(sim, 0.4F));
  ASSERT_TRUE(apply_world_data(std::move(states), sim).has_value());
  EXPECT_NEAR(cart_origin_x(sim, 0), -0.2F, 1e-6F);
  EXPECT_NEAR(cart_origin_x(sim, 1), 0.4F, 1e-6F);
  // Two states for three worlds: index 2 has no counterpart in the list and stays at its starting
  // 0.
  EXPECT_EQ(cart_dof(sim, 2), 0.0F);
}

TEST(ApplyWorldData, WithoutAModelFailsAndChangesNothing) {
  // The state is made with a second simulator that has a model, so the one under test can stay
  // default-constructed, without model or instances.
  tarvensim::TarvenSim source = slide_sim(1);
  tarvensim::TarvenSim empty;
  std::vector<tarvensim_core::data::InstanceState> states;
  states.push_back(cart_at(source, 0.3F));
  const auto applied = apply_world_data(std::move(states), empty);
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().message(), "No physics model loaded in TarvenSim");
  // The failed call must not have created a world for the state it was given.
  EXPECT_TRUE(empty.instances.instances.empty());
}

}  // namespace
}  // namespace tarven_viewer::viewer::transform_sync
