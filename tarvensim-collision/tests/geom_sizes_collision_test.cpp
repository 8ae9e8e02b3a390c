// Per-world geometry sizes replace the colliders' own sizes in contact detection.

#include <cmath>

#include <gtest/gtest.h>

#include "contact_world.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"

namespace {

using namespace contact_world;

TEST(CollisionStage, WorldGeomSizesReplaceColliderSizes) {
  struct Case {
    ShapeType shape;
    std::array<float, 3> size;     // compiled size (user half-sizes)
    std::array<float, 3> resized;  // the world's override
    float depth;                   // expected depth (negative: penetration into the ground)
    float reach_x, reach_y;        // expected largest |x|, |y| of the contact points
  };
  constexpr float kHeight = 0.099f;  // body origin; both compiled shapes sink 1 mm
  for (const Case& c : {Case{ShapeType::Box, {0.1f, 0.1f, 0.1f}, {0.2f, 0.15f, 0.12f}, -0.021f, 0.2f, 0.15f},
                        Case{ShapeType::Sphere, {0.1f, 0.1f, 0.1f}, {0.15f, 0.0f, 0.0f}, -0.051f, 0.0f, 0.0f}}) {
    vsd::World world;
    world.hierarchy.geoms = {ground()};
    world.hierarchy.bodies = {free_body("body", geometry(c.shape, c.size), {0.0f, 0.0f, kHeight})};
    Sim sim(world);
    const auto& apparent = sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
    tarvensim_hl::model::collider::GeomSizes sizes(apparent);
    ASSERT_EQ(sizes.sizes.size(), 2u);  // the ground, then the body's geometry
    sizes.sizes[1] = c.resized;
    sizes.version = 1;
    sim.state.insert(sizes);
    const auto& graph = sim.model.store().get<tarvensim_hl::pipeline::Pipelines>().forward_kinematics_graph;
    tarvensim_core::pipeline::step_world(graph, sim.model, sim.state);

    const auto& contacts = sim.contacts().set.contacts;
    ASSERT_FALSE(contacts.empty()) << static_cast<int>(c.shape);
    float reach_x = 0.0f;
    float reach_y = 0.0f;
    for (const auto& contact : contacts) {
      EXPECT_NEAR(contact.depth, c.depth, 1e-5f) << static_cast<int>(c.shape);
      reach_x = std::max(reach_x, std::abs(contact.position.x()));
      reach_y = std::max(reach_y, std::abs(contact.position.y()));
    }
    EXPECT_NEAR(reach_x, c.reach_x, 1e-5f) << static_cast<int>(c.shape);
    EXPECT_NEAR(reach_y, c.reach_y, 1e-5f) << static_cast<int>(c.shape);
  }
}

}  // namespace
