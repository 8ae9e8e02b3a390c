/*
 * Checks which gravity a world gets: the options' own, unless the world's state holds an override,
 * and zero once the options disable gravity.
 */
#include "tarvensim_core/model/options/gravity_override.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tarvensim_core/data/instance_state.hpp"

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::model::options::effective_gravity;
using tarvensim_core::model::options::GravityOverride;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::options::set_gravity_override;

TEST(Options, DefaultGravityPointsDown) {
  const Options options;
  EXPECT_EQ(options.gravity, Eigen::Vector3f(0, 0, -9.81f));
  // Eigen's == takes −0 and 0 as equal, so the comparison above passes for either; the sign bits
  // pin x and y to −0.
  EXPECT_TRUE(std::signbit(options.gravity.x()) && std::signbit(options.gravity.y()));
  EXPECT_EQ(options.shape_axis, 2u);
  EXPECT_EQ(options.relaxation_factor, 1.0f);
}

TEST(SetGravityOverride, IgnoresNonFiniteGravity) {
  InstanceState world;
  // One non-finite component, here z and then x, refuses the whole vector, so no record is made.
  set_gravity_override(world, {0, 0, std::numeric_limits<float>::quiet_NaN()});
  set_gravity_override(world, {std::numeric_limits<float>::infinity(), 0, 0});
  EXPECT_FALSE(world.contains<GravityOverride>());

  set_gravity_override(world, {0, 0, -1});
  // A refused value leaves the earlier override standing.
  set_gravity_override(world, {0, 0, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(world.get<GravityOverride>().gravity, Eigen::Vector3f(0, 0, -1));
}

TEST(SetGravityOverride, KeepsOneRecordWithTheLastValue) {
  InstanceState world;
  set_gravity_override(world, {1, 0, 0});
  // Replaces the whole vector, not single components: x goes from 1 back to 0.
  set_gravity_override(world, {0, 2, 0});
  EXPECT_EQ(world.len(), 1u);
  EXPECT_EQ(world.get<GravityOverride>().gravity, Eigen::Vector3f(0, 2, 0));
}

TEST(EffectiveGravity, DisabledGravityWinsOverTheOverride) {
  Options options;
  InstanceState world;
  EXPECT_EQ(effective_gravity(options, world), options.gravity);
  set_gravity_override(world, {0, 0, -1});
  EXPECT_EQ(effective_gravity(options, world), Eigen::Vector3f(0, 0, -1));
  // The override is still stored here, so the zero comes from the flag.
  options.disable_gravity = true;
  EXPECT_EQ(effective_gravity(options, world), Eigen::Vector3f::Zero());
}

}  // namespace
