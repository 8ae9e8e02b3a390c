/*
 * Compiles attach elements against a table holding one model and checks the fragment that comes
 * back. The prefix has to land on link names, on mesh asset keys and on the geom references to
 * those keys, an optional body name narrows the result to one subtree, and a failed lookup comes
 * back as an error message. Two attaches in one test read the same stored model, so compiling must
 * leave that model as it was.
 */
#include "mjcf2vsd/compile/body/attach.hpp"
#include "mjcf2vsd/compile/replicate.hpp"

#include <gtest/gtest.h>

namespace n2_attach_test {

namespace {

namespace model = mjcf_parser::model;
namespace vsd = velkora_scene_descriptor;
using mjcf2vsd::compile::body::attach::compile;
using mjcf2vsd::compile::replicate::ReplicateRecorder;
using mjcf2vsd::context::CompileOptions;
using mjcf2vsd::context::TreeContext;

/// Model "arm": body base with child hand; base holds a geom on mesh m.
vsd::World arm() {
  vsd::World world;
  world.name = "arm";
  vsd::multibody::body::Body body;
  body.link.name = "base";
  vsd::multibody::geom::Geometry geom;
  geom.name = "g";
  geom.mesh = "m";
  body.link.geoms = {geom};
  body.link.children.resize(1);
  body.link.children[0].name = "hand";
  world.hierarchy.bodies = {body};
  // ADD_FAILURE marks the test failed yet still lets the world be returned; a fatal ASSERT cannot
  // be used in a function with a return value.
  if (!world.assets.add_mesh("m", vsd::mesh::MeshAsset{vsd::mesh::MeshPath{"m.obj", {}}, {}, {}})) ADD_FAILURE();
  return world;
}

struct AttachCompile : ::testing::Test {
  CompileOptions options;
  ReplicateRecorder recorder;
  // Built from options and recorder, so it has to be declared after them: members are initialised
  // in declaration order.
  TreeContext context{{{"arm", arm()}}, options, recorder};
};

TEST_F(AttachCompile, TwoPrefixesGiveDisjointNames) {
  const auto a = compile(model::Attach{"arm", "a_", std::nullopt, ""}, context);
  const auto b = compile(model::Attach{"arm", "b_", std::nullopt, ""}, context);
  ASSERT_TRUE(a.has_value() && b.has_value());
  for (const auto& [fragment, prefix] : {std::pair{&*a, std::string("a_")}, std::pair{&*b, std::string("b_")}}) {
    ASSERT_EQ(fragment->hierarchy.bodies.size(), 1u);
    const auto& base = fragment->hierarchy.bodies[0].link;
    EXPECT_EQ(base.name, prefix + "base");
    EXPECT_EQ(base.children.at(0).name, prefix + "hand");
    // The reference needs the same prefix as the asset key checked below, or the geom would point
    // at a mesh the fragment does not hold.
    EXPECT_EQ(base.geoms.at(0).mesh, prefix + "m");
    EXPECT_TRUE(fragment->assets.meshes.contains(prefix + "m"));
  }
  // The table keeps its model unprefixed for the next attach.
  EXPECT_EQ(context.attach_models.at("arm").hierarchy.bodies[0].link.name, "base");
}

TEST_F(AttachCompile, SubtreeAndErrors) {
  const auto hand = compile(model::Attach{"arm", "p_", "hand", ""}, context);
  ASSERT_TRUE(hand.has_value()) << hand.error().message();
  // Naming hand makes it the root of the only body, without its parent base.
  ASSERT_EQ(hand->hierarchy.bodies.size(), 1u);
  EXPECT_EQ(hand->hierarchy.bodies[0].link.name, "p_hand");

  const auto missing_model = compile(model::Attach{"leg", "p_", std::nullopt, ""}, context);
  ASSERT_FALSE(missing_model.has_value());
  EXPECT_EQ(missing_model.error().message(), "Attach model 'leg' not found in assets");

  const auto missing_body = compile(model::Attach{"arm", "p_", "foot", ""}, context);
  ASSERT_FALSE(missing_body.has_value());
  EXPECT_NE(missing_body.error().message().find("Link 'foot' not found in the world"), std::string::npos)
      << missing_body.error().message();
}

}  // namespace

}  // namespace n2_attach_test
