// Conveyor surfaces at work: the surface-velocity entries of given contacts,
// and a box carried by a belt at gain·q̇ along the belt.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conveyor_world.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_conveyor/conveyor_model.hpp"

namespace {

using namespace conveyor_world;
using tarvensim_collision::low::data::Contact;
using tarvensim_collision::low::data::ContactData;
using tarvensim_collision::low::data::ContactPipelineData;
using tarvensim_conveyor::ConveyorModel;

/// The deck (a static conveyor on link 0, its collider first), the box and the
/// driving hinge.
vsd::World deck_world(std::map<std::string, std::string> config,
                      Eigen::Quaternionf deck_rotation = Eigen::Quaternionf::Identity()) {
  vsd::World world;
  world.hierarchy.bodies = {platform("deck", {box({2.0f, 2.0f, 0.1f})}, deck_rotation), free_box({0, 0, 0.2f}),
                            driver("drive")};
  // A heavy drive: the belt keeps its speed while it accelerates the box.
  world.hierarchy.bodies[2].link.joints[0].armature = 1e4f;
  world.simulate_option.timestep = 0.002f;
  config["body"] = "deck";
  config["joint"] = "drive";
  add_conveyors(world, {conveyor(std::move(config))});
  return world;
}

struct EntryCase {
  std::string label;
  std::map<std::string, std::string> config;
  Contact contact;           // link and collider fields filled by the test
  bool conveyor_first;       // the deck is the contact's first collider and link
  Eigen::Vector3f expected;  // the entry's vector
};

TEST(ConveyorSurfaceVels, EntriesFollowBeltRollerAndContactOrder) {
  const Eigen::Vector3f n = Eigen::Vector3f::UnitZ();
  const std::vector<EntryCase> cases{
      {"straight, conveyor first",
       {{"axis", "0 2 0"}, {"gain", "1.5"}},
       {0, 0, 0, 0, n, {0.5f, 0.2f, 0.1f}, 0.0f},
       true,
       {0, -1.5f, 0}},
      {"straight, conveyor second",
       {{"axis", "0 2 0"}, {"gain", "1.5"}},
       {0, 0, 0, 0, -n, {0.5f, 0.2f, 0.1f}, 0.0f},
       false,
       {0, 1.5f, 0}},
      // w × (p − p_r) with w = y, p_r = (0, 0, 0.5): p = (0.2, 0, 0.6) gives (0.1, 0, −0.2).
      {"circular",
       {{"type", "circular"}, {"axis", "0 1 0"}, {"rollpos", "0 0 0.5"}},
       {0, 0, 0, 0, n, {0.2f, 0, 0.6f}, 0},
       true,
       {-0.1f, 0, 0.2f}},
      // The second collider's point is p + depth·n: (0.2, 0, 0.7) − (0, 0, 0.1).
      {"circular, point moved to the conveyor",
       {{"type", "circular"}, {"axis", "0 1 0"}, {"rollpos", "0 0 0.5"}},
       {0, 0, 0, 0, -n, {0.2f, 0, 0.7f}, 0.1f},
       false,
       {0.1f, 0, -0.2f}},
      {"circular, on the roller axis",
       {{"type", "circular"}, {"axis", "0 1 0"}, {"rollpos", "0 0 0.5"}},
       {0, 0, 0, 0, n, {0, 0.7f, 0.5f}, 0},
       true,
       {0, 0, 0}},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    Sim sim(deck_world(c.config));
    const auto& conveyors = sim.model.store().get<ConveyorModel>();
    ASSERT_EQ(conveyors.surfaces.surfaces.size(), 1u);
    const std::uint64_t deck = conveyors.surfaces.surfaces[0].collider;
    const auto& scene = sim.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
    // The box is the scene's first link after the world; its collider follows the deck's.
    Contact contact = c.contact;
    contact.link_a = c.conveyor_first ? 0 : 2;
    contact.link_b = c.conveyor_first ? 2 : 0;
    contact.collider_a = c.conveyor_first ? deck : deck + 1;
    contact.collider_b = c.conveyor_first ? deck + 1 : deck;
    auto& contacts = tarvensim_core::query::query<ContactData&>(sim.state);
    contacts.set.contacts = {Contact{}, contact};
    ContactPipelineData pipeline;
    pipeline.contacting.add(deck, 1);
    conveyors.surfaces.build_surface_vels(scene, sim.state, pipeline);

    const auto span = pipeline.surface_vels.find(0, 1);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->articulation,
              scene.articulations.link_articulation[scene.joints[conveyors.surfaces.surfaces[0].joint].link]);
    const auto entries = pipeline.surface_vels.entries_of(*span);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].dof, sim.dof_of("drive"));
    EXPECT_TRUE(entries[0].direction.isApprox(c.expected, 1e-5f) ||
                (c.expected.isZero() && entries[0].direction.norm() < 1e-6f))
        << entries[0].direction.transpose();
    EXPECT_FALSE(pipeline.surface_vels.find(0, 0));
  }
}

// A conveyor on a moving link: w = R·axis with R the link's current world
// rotation (here its hinge turned a quarter about z), and p_r = R·rollpos + t.
TEST(ConveyorSurfaceVels, EntriesTurnWithAMovingConveyorLink) {
  vsd::World world;
  world.hierarchy.bodies = {free_box({0, 0, 3}), driver("drive")};
  add_conveyors(world, {conveyor({{"body", "drive_link"},
                                  {"joint", "drive"},
                                  {"axis", "1 0 0"},
                                  {"rollpos", "1 0 0"},
                                  {"type", "circular"},
                                  {"gain", "2"}})});
  Sim sim(world);
  const auto& conveyors = sim.model.store().get<ConveyorModel>();
  ASSERT_EQ(conveyors.surfaces.surfaces.size(), 1u);
  const auto& surface = conveyors.surfaces.surfaces[0];
  sim.dof().dof_pos[sim.pos_of("drive")] = static_cast<float>(M_PI / 2);
  sim.step();  // the step's transforms hold the turned hinge

  // The hinge sits at (5, 5, 1): w = y, p_r = (5, 6, 1); a contact at (5, 6, 2) on
  // the conveyor's side (first collider) gives −2 · y × (0, 0, 1) = (−2, 0, 0).
  Contact contact;
  contact.link_a = surface.link;
  contact.link_b = 1;
  contact.collider_a = surface.collider;
  contact.collider_b = 0;
  contact.normal = Eigen::Vector3f::UnitZ();
  contact.position = {5, 6, 2};
  tarvensim_core::query::query<ContactData&>(sim.state).set.contacts = {contact};
  ContactPipelineData pipeline;
  pipeline.contacting.add(surface.collider, 0);
  conveyors.surfaces.build_surface_vels(sim.model.store().get<tarvensim_core::model::scene::LowPhyScene>(), sim.state,
                                        pipeline);
  const auto span = pipeline.surface_vels.find(surface.link, 0);
  ASSERT_TRUE(span);
  const auto entry = pipeline.surface_vels.entries_of(*span)[0];
  EXPECT_TRUE(entry.direction.isApprox(Eigen::Vector3f(-2, 0, 0), 1e-5f)) << entry.direction.transpose();
}

struct CarryCase {
  std::string label;
  std::map<std::string, std::string> config;
  Eigen::Quaternionf deck_rotation;
  float joint_velocity;
  Eigen::Vector3f expected;  // gain·q̇·(R·axis)
};

TEST(ConveyorPhysics, BoxOnAStraightBeltMovesAtGainTimesJointVelocity) {
  const Eigen::Quaternionf quarter(Eigen::AngleAxisf(M_PI / 2, Eigen::Vector3f::UnitZ()));
  const std::vector<CarryCase> cases{
      {"along x", {{"axis", "1 0 0"}}, Eigen::Quaternionf::Identity(), 0.5f, {0.5f, 0, 0}},
      {"gain 2 on a turned deck", {{"axis", "1 0 0"}, {"gain", "2"}}, quarter, -0.25f, {0, -0.5f, 0}},
      {"unnormalised axis", {{"axis", "0 3 0"}, {"gain", "0.5"}}, Eigen::Quaternionf::Identity(), 1.0f, {0, 0.5f, 0}},
  };
  for (const CarryCase& c : cases) {
    SCOPED_TRACE(c.label);
    Sim sim(deck_world(c.config, c.deck_rotation));
    const std::uint64_t drive = sim.dof_of("drive");
    for (int n = 0; n < 750; ++n) {  // 1.5 s: a motor holds the joint's velocity
      sim.dof().dof_vel[drive] = c.joint_velocity;
      sim.step();
    }
    const Eigen::Vector3f v = sim.velocity("box");
    EXPECT_LT((v - c.expected).norm(), 0.01f * c.expected.norm()) << v.transpose();
  }
}

// The box (resting on the world's deck) and the driving hinge are separate
// articulations; the conveyor's contacts put them in one island, a world
// without the conveyor keeps them apart.
TEST(ConveyorPhysics, TheBoxOnTheBeltSharesTheDrivingJointsIsland) {
  for (const bool with_conveyor : {false, true}) {
    SCOPED_TRACE(with_conveyor);
    vsd::World world = deck_world({});
    if (!with_conveyor) world.extension.plugins.clear();
    Sim sim(world);
    for (int n = 0; n < 20; ++n) sim.step();
    ASSERT_FALSE(tarvensim_core::query::query<const ContactData&>(sim.state).set.contacts.empty());
    auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    const auto& hierarchy =
        scratch->data.get<tarvensim_core::pipeline::constraints::island::ConstraintIslandHierarchy>();
    EXPECT_EQ(hierarchy.islands.size(), with_conveyor ? 1u : 2u);
  }
}

TEST(ConveyorPhysics, ABeltAtRestHoldsTheBox) {
  Sim sim(deck_world({{"axis", "1 0 0"}}));
  for (int n = 0; n < 500; ++n) sim.step();
  EXPECT_LT(sim.velocity("box").norm(), 1e-3f);
}

}  // namespace
