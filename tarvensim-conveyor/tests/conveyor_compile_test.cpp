// Compiling the "tarvensim.conveyor" plug-in: surfaces, the contact model's
// switch, the registered step work and the refused scenes.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conveyor_world.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_conveyor/conveyor_model.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace {

using namespace conveyor_world;
using tarvensim_conveyor::ConveyorModel;

// The deck stays at index 0, because a later test replaces that body in place; the driver supplies
// the hinge named "drive".
vsd::World base_world() {
  vsd::World world;
  world.hierarchy.bodies = {platform("deck", {box({1.0f, 1.0f, 0.1f})}), free_box({0, 0, 0.3f}), driver("drive")};
  return world;
}

// A count rather than a search, so that two models can be compared without relying on which other
// plug-ins are registered.
std::size_t constraint_plugins(const tarvensim_core::model::Model& model) {
  return model.store().get<tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet>().plugins.size();
}

bool surface_switch(const tarvensim_core::model::Model& model) {
  return model.store().get<tarvensim_collision::low::model::ContactModel>().surface_velocity;
}

// Covers two kinds of nothing: no plug-in entry at all, and an entry whose instance list is empty.
TEST(ConveyorCompile, WithoutThePlugInNothingIsAdded) {
  const auto model = compile(base_world());
  ASSERT_TRUE(model) << model.error().message();
  EXPECT_EQ(model->store().try_get<ConveyorModel>(), nullptr);
  EXPECT_FALSE(surface_switch(*model));

  vsd::World empty = base_world();
  // The entry alone is enough for the ConveyorModel and the step work to appear, while the contact
  // switch depends on there being a surface.
  add_conveyors(empty, {});
  const auto with_entry = compile(empty);
  ASSERT_TRUE(with_entry) << with_entry.error().message();
  const auto* conveyors = with_entry->store().try_get<ConveyorModel>();
  ASSERT_NE(conveyors, nullptr);
  EXPECT_TRUE(conveyors->surfaces.surfaces.empty());
  EXPECT_FALSE(surface_switch(*with_entry));
  // The difference of one is the conveyor's own constraint plug-in, registered even though there
  // is no surface to serve.
  EXPECT_EQ(constraint_plugins(*with_entry), constraint_plugins(*model) + 1);
}

// Uses two boxes on one turned and raised deck, so the number of surfaces, their shared motion and
// the change of frame are all checked together.
TEST(ConveyorCompile, OneSurfacePerColliderInTheLowLevelLinkFrame) {
  vsd::World world = base_world();
  // Turned a quarter about z and raised: the user frame's x is the world link's y.
  world.hierarchy.bodies[0] =
      platform("deck", {box({1.0f, 1.0f, 0.1f}), box({0.2f, 0.2f, 0.2f}, {3, 0, 0})},
               Eigen::Quaternionf(Eigen::AngleAxisf(M_PI / 2, Eigen::Vector3f::UnitZ())), {0, 0, 0.5f});
  // The axis has length 2 on purpose, so that the result also shows the normalisation.
  add_conveyors(world, {conveyor({{"body", "deck"},
                                  {"joint", "drive"},
                                  {"axis", "2 0 0"},
                                  {"rollpos", "1 0 0"},
                                  {"gain", "3"},
                                  {"type", "circular"}})});
  const auto model = compile(world);
  ASSERT_TRUE(model) << model.error().message();
  EXPECT_TRUE(surface_switch(*model));
  const auto& conveyors = model->store().get<ConveyorModel>();
  ASSERT_EQ(conveyors.surfaces.surfaces.size(), 2u);
  const auto& apparent = model->store().get<tarvensim_hl::model::apparent::ApparentModel>();
  const auto& deck = apparent.links[apparent.link_names.at("deck")];
  // Each box has a single collider, so surface k belongs to geom k; surfaces follow the order of
  // the body's geoms.
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& s = conveyors.surfaces.surfaces[k];
    EXPECT_EQ(s.collider, apparent.geom_low_maps[deck.geoms[k]].first_collider);
    // The deck does not move, so it is carried by the world link, which has index 0.
    EXPECT_EQ(s.link, 0u);
    EXPECT_EQ(s.joint, *apparent.joints[apparent.joint_names.at("drive")].low_joint);
    EXPECT_EQ(s.gain, 3.0f);
    EXPECT_TRUE(s.circular);
    // The quarter turn takes (2, 0, 0) to (0, 2, 0), and normalising leaves (0, 1, 0).
    EXPECT_TRUE(s.axis.isApprox(Eigen::Vector3f::UnitY(), 1e-6f)) << s.axis.transpose();
    // A point also receives the deck's translation: (1, 0, 0) turns to (0, 1, 0) and is raised to
    // (0, 1, 0.5).
    EXPECT_TRUE(s.rollpos.isApprox(Eigen::Vector3f(0, 1, 0.5f), 1e-6f)) << s.rollpos.transpose();
  }
  EXPECT_EQ(conveyors.descs.size(), 1u);
}

// The instances are the complete list given to the plug-in, so one case can hold several
// conveyors; the message is the full expected text.
struct ErrorCase {
  std::string label;
  std::vector<vsd::extension::PluginInstance> instances;
  std::string message;
};

// Apart from the fault under test each case is well formed, since build returns at the first
// problem. "inf" and "nan" pass the number parser and are refused only by the finite checks of the
// builder. In the last case the two conveyors use different joints, which shows that the shared
// body is what gets refused.
TEST(ConveyorCompile, RefusedScenesNameTheirFault) {
  const std::vector<ErrorCase> cases{
      {"description error", {conveyor({{"joint", "drive"}})}, "body is required"},
      {"unknown joint", {conveyor({{"body", "deck"}, {"joint", "nope"}})}, "Joint name: 'nope' not found in the model"},
      {"unknown link", {conveyor({{"body", "nope"}, {"joint", "drive"}})}, "Link id 'nope' not found in the model"},
      {"mocap body", {conveyor({{"body", "crane"}, {"joint", "drive"}})}, "conveyor cannot be a mocap"},
      {"ball joint",
       {conveyor({{"body", "deck"}, {"joint", "ball"}})},
       "conveyor joint 'ball' must be a hinge or slide joint"},
      {"zero axis",
       {conveyor({{"body", "deck"}, {"joint", "drive"}, {"axis", "0 0 0"}})},
       "conveyor axis of 'belt' must have a finite, nonzero length"},
      {"infinite axis",
       {conveyor({{"body", "deck"}, {"joint", "drive"}, {"axis", "inf 0 0"}})},
       "conveyor axis of 'belt' must have a finite, nonzero length"},
      {"NaN gain",
       {conveyor({{"body", "deck"}, {"joint", "drive"}, {"gain", "nan"}})},
       "conveyor gain of 'belt' must be finite"},
      {"infinite roller point",
       {conveyor({{"body", "deck"}, {"joint", "drive"}, {"rollpos", "0 -inf 0"}})},
       "conveyor rollpos of 'belt' must be finite"},
      {"two conveyors on one body",
       {conveyor({{"body", "deck"}, {"joint", "drive"}}), conveyor({{"body", "deck"}, {"joint", "slide"}}, "second")},
       "conveyor body 'deck' already has a conveyor"},
  };
  // Each case starts from a fresh world, holding the extra bodies that some of the cases name: a
  // mocap platform, a ball joint and a slide joint.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    vsd::World world = base_world();
    auto crane = platform("crane", {box({0.1f, 0.1f, 0.1f})}, Eigen::Quaternionf::Identity(), {-5, -5, 2});
    crane.mocap = true;
    world.hierarchy.bodies.push_back(crane);
    world.hierarchy.bodies.push_back(driver("ball", vsd::multibody::joint::JointType::Ball));
    world.hierarchy.bodies.push_back(driver("slide", vsd::multibody::joint::JointType::Slide));
    // Moves the slide driver, pushed last, away from where the first driver stands.
    world.hierarchy.bodies.back().link.local_translation = {-5, 5, 1};
    // This is the ball driver: with six bodies in the list, size() - 2 is index 4, just before the
    // slide. Both lines rely on the order of the pushes above.
    world.hierarchy.bodies[world.hierarchy.bodies.size() - 2].link.local_translation = {5, -5, 1};
    add_conveyors(world, c.instances);
    const auto model = compile(world);
    ASSERT_FALSE(model);
    // Compares the whole text, so rewording a message in the builder means changing the table as
    // well.
    EXPECT_EQ(model.error().message(), c.message);
  }
}

}  // namespace
