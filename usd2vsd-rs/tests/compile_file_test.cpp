// The conversion driver end to end on small stages: what the World holds, what is logged
// and when, and the errors that end a conversion.

#include "usd2vsd_rs/convert/compile_file.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_stage.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace usd2vsd_rs {
namespace {

namespace fs = std::filesystem;
using convert::compile_file;
using tarven_log_testing::LogCapture;

// Text for one rigid body prim; extra goes inside its braces, so prims passed there become its
// children.
std::string body(const std::string& name, const std::string& extra = "") {
  return "def Xform \"" + name + "\" ( prepend apiSchemas = [\"PhysicsRigidBodyAPI\"] ) {\n" + extra + "}\n";
}

// The stage is opened through a link to show that source_path keeps the path as given and is not
// resolved to the target.
TEST(CompileFile, AStageWithoutBodiesKeepsItsGeometryAtTheWorld) {
  testing::TempFolder folder;
  const fs::path file = folder.write_stage("( metersPerUnit = 0.01 )\ndef Cube \"Floor\" { double size = 4 }\n");
  const fs::path link = folder.path() / "link.usda";
  fs::create_symlink(file, link);
  auto compiled = compile_file(link);
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& world = compiled->world;
  EXPECT_EQ(world.name, "");
  EXPECT_EQ(world.source_path, link);
  EXPECT_TRUE(world.hierarchy.bodies.empty());
  // A cube of size 4 becomes half extents of 2; scaled by metersPerUnit they would be 0.02.
  ASSERT_EQ(world.hierarchy.geoms.size(), 1u);
  EXPECT_EQ(world.hierarchy.geoms[0].name, "/Floor");
  // metersPerUnit is not applied.
  EXPECT_EQ(world.hierarchy.geoms[0].size, (std::array<float, 3>{2, 2, 2}));
  EXPECT_TRUE(compiled->diagnostics.empty());
}

// The bodies are written as b, a, arm, so the expected order of /a before /b cannot come from the
// file. The joint hangs arm below b, which leaves two roots out of three bodies.
TEST(CompileFile, RootBodiesAreSortedAndCarryTheirLinkTreesAndGeoms) {
  testing::TempFolder folder;
  const fs::path file = folder.write_stage(
      body("b") + body("a", "    def Sphere \"ball\" { double radius = 0.5 }\n") + body("arm") +
      "def PhysicsRevoluteJoint \"elbow\" {\n    rel physics:body0 = </b>\n    rel physics:body1 = </arm>\n"
      "    uniform token physics:axis = \"Y\"\n}\n"
      "def PhysicsScene \"scene\" { vector3f physics:gravityDirection = (0, 0, -1)\n"
      "    float physics:gravityMagnitude = 9.81 }\n");
  auto compiled = compile_file(file);
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& bodies = compiled->world.hierarchy.bodies;
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].link.name, "/a");
  EXPECT_EQ(bodies[1].link.name, "/b");
  // Every root gets an unnamed free joint without friction loss or armature, and no mocap entry.
  for (const auto& root : bodies) {
    ASSERT_TRUE(root.free);
    EXPECT_EQ(root.free->name, std::nullopt);
    EXPECT_EQ(root.free->friction_loss, 0.0f);
    EXPECT_EQ(root.free->armature, 0.0f);
    EXPECT_FALSE(root.mocap);
  }
  ASSERT_EQ(bodies[0].link.geoms.size(), 1u);
  EXPECT_EQ(bodies[0].link.geoms[0].name, "/a/ball");
  ASSERT_EQ(bodies[1].link.children.size(), 1u);
  EXPECT_EQ(bodies[1].link.children[0].name, "/arm");
  EXPECT_EQ(bodies[1].link.children[0].joints.at(0).name, "/elbow");
  // The only geometry sits below /a and belongs to that link, so it must not show up at the world
  // a second time.
  EXPECT_TRUE(compiled->world.hierarchy.geoms.empty());
  ASSERT_TRUE(compiled->world.simulate_option.gravity);
  // Direction times magnitude: -1 × 9.81 along z.
  EXPECT_FLOAT_EQ((*compiled->world.simulate_option.gravity)[2], -9.81f);
}

// The filtered pairs sit on the articulation root and are not supported, yet the conversion
// succeeds; they are expected in the log and in the diagnostics.
TEST(CompileFile, TheFeatureSummaryIsLoggedOnceAfterASuccessfulConversion) {
  testing::TempFolder folder;
  const fs::path file = folder.write_stage(
      "def Xform \"Robot\" ( prepend apiSchemas = [\"PhysicsArticulationRootAPI\", \"PhysicsFilteredPairsAPI\"] ) {\n" +
      body("base") + "}\n");
  // Created before the conversion so that it catches what compile_file logs. Since the whole text
  // is compared, a second summary or another captured line would fail the test.
  LogCapture log(spdlog::level::warn);
  auto compiled = compile_file(file);
  ASSERT_TRUE(compiled) << compiled.error().message();
  EXPECT_EQ(log.text(),
            "usd2vsd_rs::diagnostic|warning|unsupported USD features ignored: total=1\n"
            "  - unsupported PhysicsFilteredPairsAPI.filteredPairs=1\n");
  // The log counts by feature only, while the details are keyed by file, prim and reason, here
  // with a single occurrence.
  EXPECT_EQ(compiled->converter_diagnostics.unsupported.details,
            (std::map<std::string, std::uint64_t>{
                {"PhysicsFilteredPairsAPI.filteredPairs in " + file.string() +
                     "#/Robot, articulation-level filtered pairs cannot be represented by VSD link pairs",
                 1}}));
}

// The stage holds two separate problems and one unsupported attribute, so the test covers both the
// wording of the combined error and the silence of the log.
TEST(CompileFile, AFailedConversionLogsNothing) {
  testing::TempFolder folder;
  // A reference to a missing layer is a composition error; the bad joint target ends the
  // conversion after the physics scene's unsupported attributes were recorded.
  const fs::path file = folder.write_stage(
      "def Xform \"Ref\" ( prepend references = @missing.usda@ ) {}\n" + body("a") +
      "def PhysicsScene \"scene\" ( prepend apiSchemas = [\"PhysxSceneAPI\"] ) { bool physxScene:enableCCD = 1 }\n"
      "def PhysicsRevoluteJoint \"j\" {\n    rel physics:body0 = </a>\n    rel physics:body1 = </x>\n}\n");
  LogCapture log;
  auto compiled = compile_file(file);
  // The joint error that ended the conversion is expected first, with the composition error
  // appended to it, since a layer that failed to load can be why a target is missing.
  ASSERT_FALSE(compiled);
  // The error names the layer that could not be read, and the layer that names it.
  EXPECT_EQ(compiled.error().message(),
            file.string() + ": joint /j target /x is not a collected rigid body; the stage did not compose as " +
                "written (1 composition error, the first UnresolvedLayer: could not open @missing.usda@ for </Ref> " +
                "(named in @" + file.string() + "@): " + (folder.path() / "missing.usda").string() +
                " is not a regular file)");
  // The unsupported scene attribute gets no summary, because that is logged only once a conversion
  // has succeeded.
  EXPECT_EQ(log.text(), "");
}

// Each row breaks a different part of the conversion: stage metadata, mesh data and material
// sources. The messages are compared in full, so a change of wording in any of them shows up here.
TEST(CompileFile, ErrorsOfEachStageReachTheCaller) {
  testing::TempFolder folder;
  // In the last row "@.@" resolves to the folder that holds the stage, which is why the expected
  // text contains the temporary folder's path.
  const struct {
    const char* name;
    std::string stage;
    std::string error;
  } cases[] = {
      {"metersPerUnit as text", "( metersPerUnit = \"cm\" )\n",
       "expected numeric metersPerUnit stage metadata, got string \"cm\""},
      {"a bad mesh", "def Mesh \"M\" { point3f[] points = [(0, 0, 0)]\n int[] faceVertexCounts = [-1]\n"
                     " int[] faceVertexIndices = [] }\n",
       "negative faceVertexCounts value on mesh /M"},
      {"an MDL source that is a folder",
       "def Material \"L\" { def Shader \"S\" { uniform asset info:mdl:sourceAsset = @.@\n"
       "    uniform token info:mdl:sourceAsset:subIdentifier = \"M\" } }\n",
       "MDL source " + folder.path().string() + " is not a regular file"},
  };
  for (const auto& c : cases) {
    // Naming the file after the case gives each stage its own path instead of reusing one.
    auto compiled = compile_file(folder.write_stage(c.stage, std::string(c.name) + ".usda"));
    ASSERT_FALSE(compiled) << c.name;
    EXPECT_EQ(compiled.error().message(), c.error) << c.name;
  }
  // For a file that does not exist only the failure is checked, not its text.
  EXPECT_FALSE(compile_file(folder.path() / "none.usda"));
}

// Guards against work that nests one call per link: a chain this deep could exhaust the stack if
// the graph or the link tree were walked recursively.
TEST(CompileFile, ATenThousandBodyChainConverts) {
  testing::TempFolder folder;
  std::ostringstream stage;
  constexpr int kBodies = 10000;
  // b0 is written without a joint to a parent, which makes it the only root; every later body
  // hangs from the one before it.
  stage << body("b0");
  for (int i = 1; i < kBodies; ++i) {
    stage << body("b" + std::to_string(i));
    stage << "def PhysicsRevoluteJoint \"j" << i << "\" {\n    rel physics:body0 = </b" << i - 1
          << ">\n    rel physics:body1 = </b" << i << ">\n}\n";
  }
  auto compiled = compile_file(folder.write_stage(stage.str()));
  ASSERT_TRUE(compiled) << compiled.error().message();
  ASSERT_EQ(compiled->world.hierarchy.bodies.size(), 1u);
  // Counted in a loop, so the test itself does not recurse. Following the first child down to
  // 10000 links accounts for every body, so none was lost or placed on a side branch.
  std::size_t depth = 0;
  for (const auto* link = &compiled->world.hierarchy.bodies[0].link; link;
       link = link->children.empty() ? nullptr : &link->children[0])
    ++depth;
  EXPECT_EQ(depth, std::size_t{kBodies});
}

}  // namespace
}  // namespace usd2vsd_rs
