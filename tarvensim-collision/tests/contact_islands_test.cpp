// Islands joined through contacts: the world link couples nothing, two touching
// bodies share one island.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"

namespace {

using namespace contact_world;

constexpr float kBoxHalf = 0.1f;
constexpr float kSink = 0.001f;  // start slightly pressed in, so every pair touches from step 1

TEST(ContactIslands, WorldContactsJoinNothingAndTouchingBodiesShareAnIsland) {
  struct Case {
    const char* name;
    Eigen::Vector3f second;  // position of the second box; the first rests on the ground at the origin
    bool one_island;
  };
  for (const Case& c : {Case{"side by side on the ground", {1.0f, 0.0f, kBoxHalf - kSink}, false},
                        Case{"stacked", {0.0f, 0.0f, 3.0f * kBoxHalf - 2.0f * kSink}, true}}) {
    vsd::World world;
    world.hierarchy.geoms = {ground()};
    world.hierarchy.bodies = {
        free_body("a", geometry(ShapeType::Box, {kBoxHalf, kBoxHalf, kBoxHalf}), {0.0f, 0.0f, kBoxHalf - kSink}),
        free_body("b", geometry(ShapeType::Box, {kBoxHalf, kBoxHalf, kBoxHalf}), c.second)};
    world.simulate_option.timestep = 0.005f;
    Sim sim(world);
    sim.step();

    // The two bodies' links, as the contacts name them: on the world link (0)
    // side by side, on each other when stacked.
    std::vector<std::uint64_t> links;
    for (const auto& contact : sim.contacts().set.contacts) {
      if (contact.link_a != 0) links.push_back(contact.link_a);
      links.push_back(contact.link_b);
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    ASSERT_EQ(links.size(), 2u) << c.name;
    const auto& link_articulation =
        sim.model.store().get<tarvensim_core::model::scene::LowPhyScene>().articulations.link_articulation;
    const auto art_a = static_cast<std::uint32_t>(link_articulation.at(links[0]));
    const auto art_b = static_cast<std::uint32_t>(link_articulation.at(links[1]));
    ASSERT_NE(art_a, art_b);
    // The thread's scratch still holds this step's union forest.
    auto scratch = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), sim.model);
    auto forest = scratch->ensure<tarvensim_core::pipeline::constraints::ConstraintData>().island_forest;
    EXPECT_EQ(forest.find(art_a) == forest.find(art_b), c.one_island) << c.name;
  }
}

}  // namespace
