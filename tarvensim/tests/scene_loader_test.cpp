// The front's loader entries: format dispatch, fixture files of every format, buffer
// loads and their source-path rules, and compiling loaded scenes into models.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "common_compiler/load.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "temp_dir.hpp"

namespace tarvensim::loader {
namespace {

// Checks loading at both stages: the Vsd loaders turn a file, a text buffer or msgpack bytes into
// a World, and the Scene loaders go on to a compiled Model. They are run through try_load, which
// gives the value or a LoadError, so failures are told apart by variant or by message text. The
// helpers locate fixtures, look up links by name and read a link's position after forward
// kinematics. The assertions here pin at compile time which loader yields which result.
static_assert(Load<SceneLoaderFromFile, Model> && Load<SceneLoaderFromBuf, Model> && Load<SceneLoaderFromVsd, Model>);
static_assert(Load<VsdLoaderFromFile, World> && Load<VsdLoaderFromBuf, World> && Load<VsdLoaderFromMsgpack, World>);

// Without TARVEN_TESTDATA the fixtures are sought from the working directory:
// "scenes/pendulum.json" becomes ../testdata/scenes/pendulum.json.
std::filesystem::path testdata(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / name;
}

// Names are compared whole, so a link brought in by a composition is found only under its joined
// name, such as "pole//pendulum".
bool has_link(const World& world, const std::string& name) {
  for (auto links = world.hierarchy.iter_links(); const auto* link = links.next();) {
    if (link->name == name) return true;
  }
  return false;
}

// Runs forward kinematics on a fresh state and takes no step, so the position is that of the
// initial pose, with no gravity or contact in it.
Eigen::Vector3f link_position(const Model& model, const std::string& link) {
  tarvensim_core::data::InstanceState state = tarvensim_hl::model::make_data(model);
  tarvensim::simulator::forward_kinematic(model, state);
  return tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name(link).get_pose(state).position;
}

// The hinge turns about the body's own origin, so the body stays at (0, 0, 1) whatever the joint
// angle.
const std::string arm_mjcf = R"(<mujoco model="inline"><worldbody>
  <body name="b" pos="0 0 1"><joint type="hinge"/><geom type="sphere" size="0.1"/></body>
</worldbody></mujoco>)";

// Case matters: .urdf and .URDF are both known, but .Urdf, .XML and .JSON are not. Only the last
// extension of the last path component counts, so scene.vsd.json is Vsd by its .json, a.xml/scene
// has no extension, and .xml is a bare file name rather than an extension.
TEST(SceneFormat, FromPathTakesTheExactLastExtension) {
  const struct {
    const char* path;
    std::optional<SceneFormat> format;
  } cases[] = {
      {"a/model.xml", SceneFormat::Mjcf}, {"robot.urdf", SceneFormat::Urdf},  {"robot.URDF", SceneFormat::Urdf},
      {"s.usd", SceneFormat::Usd},        {"s.usda", SceneFormat::Usd},       {"s.usdc", SceneFormat::Usd},
      {"scene.json", SceneFormat::Vsd},   {"scene.vsd.json", SceneFormat::Vsd}, {"robot.vsdx.json", SceneFormat::Vsd},
      {"scene.vsdb", SceneFormat::Vsdb},  {"model.XML", std::nullopt},      {"scene.JSON", std::nullopt},
      {"robot.Urdf", std::nullopt},       {"scene", std::nullopt},          {".xml", std::nullopt},
      {"model.", std::nullopt},           {"a.xml/scene", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(scene_format::from_path(c.path), c.format) << c.path;
}

TEST(VsdLoaderFromFile, FixturesOfEveryFormatLoad) {
  const struct {
    const char* file;
    // The name comes from the scene's content, not from its file: composition.vsdb is expected to
    // be called "packed".
    const char* scene_name;
    std::vector<std::string> links;
  } cases[] = {
      {"scenes/pendulum.json", "pendulum", {"pole"}},
      {"scenes/models/arm.xml", "arm", {"upper"}},
      {"urdf/two_link.urdf", "two_link", {"base", "arm"}},
      {"scenes/composition/composition.json", "composition", {"pole//pendulum", "upper//arm", "base//robot", "arm//robot"}},
      {"scenes/composition/composition.vsdb", "packed", {"upper//arm"}},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = testdata(c.file);
    auto world = VsdLoaderFromFile{path}.try_load();
    ASSERT_TRUE(world.has_value()) << c.file << ": " << world.error().message();
    EXPECT_EQ(world->name, c.scene_name);
    // The world keeps the path as the caller gave it; relative references in the scene depend on
    // knowing where it came from.
    EXPECT_EQ(world->source_path, path);
    for (const auto& link : c.links) EXPECT_TRUE(has_link(*world, link)) << c.file << ": " << link;
  }
}

// None of these paths is meant to exist, so getting InvalidExtension instead of a read error shows
// that the extension is judged first.
TEST(VsdLoaderFromFile, UnknownExtensionsFailBeforeAnyFileAccess) {
  for (const char* path : {"robot.Urdf", "model.XML", "scene.JSON", "scene", ".xml", "model.", "mesh.obj"}) {
    auto world = VsdLoaderFromFile{path}.try_load();
    ASSERT_FALSE(world.has_value()) << path;
    EXPECT_TRUE(std::holds_alternative<LoadError::InvalidExtension>(world.error().value));
    EXPECT_EQ(world.error().message(), std::string("Invalid extension: ") + path);
  }
  // With a known extension the load does reach the file system, and the message then carries the
  // path and the system's reason.
  auto missing = VsdLoaderFromFile{"nowhere/scene.json"}.try_load();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "read_to_buf failed: nowhere/scene.json: No such file or directory");
}

TEST(VsdLoaderFromBuf, SourcePathRules) {
  const TempDir dir;
  const std::filesystem::path stage = dir.write("stage.usda", "#usda 1.0\ndef Xform \"A\" {\n");
  const std::string dir_text = dir.path.string();
  const struct {
    std::optional<std::filesystem::path> source;
    SceneFormat format;
    std::string error;
  } cases[] = {
      {std::nullopt, SceneFormat::Vsd, "Invalid path ``: loading VSD from a buffer requires a source path"},
      {std::nullopt, SceneFormat::Vsdb, "Invalid path ``: loading VSDB from a buffer requires a source path"},
      {std::nullopt, SceneFormat::Usd, "Invalid path ``: loading USD from a buffer requires a source path"},
      {dir.path, SceneFormat::Usd, "Invalid path `" + dir_text + "`: filesystem-backed USD source is not a file"},
      {dir.path / "none.usd", SceneFormat::Usd,
       "Invalid path `" + dir_text + "/none.usd`: failed to access filesystem-backed USD source: No such file or directory"},
      // The bytes are never read for USD: the stage comes from the file.
      {stage, SceneFormat::Usd,
       "failed to compile USD `" + stage.string() + "`: " + stage.string() + ":3:1: expected '}', found end of file"},
  };
  // The same "garbage" is passed each time, yet no message complains of it: the source path is
  // checked before the content is parsed.
  for (const auto& c : cases) {
    auto world = VsdLoaderFromBuf{c.source, "garbage", c.format}.try_load();
    ASSERT_FALSE(world.has_value()) << c.error;
    EXPECT_EQ(world.error().message(), c.error);
  }
  // The bytes are empty as well, but the missing path is what gets reported. Msgpack input shares
  // the VSDB wording.
  auto msgpack = VsdLoaderFromMsgpack{std::nullopt, {}}.try_load();
  ASSERT_FALSE(msgpack.has_value());
  EXPECT_EQ(msgpack.error().message(), "Invalid path ``: loading VSDB from a buffer requires a source path");

  // A bare file name is taken in the working directory.
  auto bare = VsdLoaderFromBuf{"scene.json", R"({"name": "s"})", SceneFormat::Vsd}.try_load();
  ASSERT_TRUE(bare.has_value()) << bare.error().message();
  // The stored path stays relative, as given; it is not made absolute.
  EXPECT_EQ(bare->source_path, std::filesystem::path("scene.json"));
}

// No SceneFormat is passed here, so the loader has to work it out from the name. A mixed-case
// extension gives none, and the error reads the same as the one from the file loader.
TEST(AsyncVsdLoaderFromBuf, UnrecognisedFormatFails) {
  const common_compiler::MockAsyncLoader files;
  auto world = AsyncVsdLoaderFromBuf{"robot.Urdf", std::filesystem::path("robot.Urdf"), "<robot/>", files}.try_load();
  ASSERT_FALSE(world.has_value());
  EXPECT_EQ(world.error().message(), "Invalid extension: robot.Urdf");
}

// The robot text comes from the buffer; the path only says where to begin looking for the package.
// Once the package is found, its name drops out of the mesh path, leaving "meshes/a.stl", while
// the asset stays keyed by the full package URI.
TEST(VsdLoaderFromBuf, UrdfPackagesResolveThroughTheirManifest) {
  const std::string robot = R"(<robot name="r"><link name="a"><collision><geometry>
    <mesh filename="package://tarven_fixtures/meshes/a.stl"/></geometry></collision></link></robot>)";
  auto world = VsdLoaderFromBuf{testdata("urdf/inline.urdf"), robot, SceneFormat::Urdf}.try_load();
  ASSERT_TRUE(world.has_value()) << world.error().message();
  const auto& mesh = world->assets.meshes.at("package://tarven_fixtures/meshes/a.stl");
  EXPECT_EQ(std::get<velkora_scene_descriptor::mesh::MeshPath>(mesh.source).path, "meshes/a.stl");
  // Without a source path no manifest is looked for.
  auto unanchored = VsdLoaderFromBuf{std::nullopt, robot, SceneFormat::Urdf}.try_load();
  ASSERT_TRUE(unanchored.has_value()) << unanchored.error().message();
  // The package name stays in the path as a plain folder, and the load still succeeds: an
  // unresolved package is not an error at this stage.
  EXPECT_EQ(std::get<velkora_scene_descriptor::mesh::MeshPath>(
                unanchored->assets.meshes.at("package://tarven_fixtures/meshes/a.stl").source)
                .path,
            "tarven_fixtures/meshes/a.stl");
}

// The World is checked before the Model, so a wrong merge of the included scenes shows up apart
// from a wrong compile.
TEST(SceneLoaderFromFile, CompositionCompilesWithItsModelsInPlace) {
  auto world = VsdLoaderFromFile{testdata("scenes/composition/composition.json")}.try_load();
  ASSERT_TRUE(world.has_value()) << world.error().message();
  // The composition keeps its own keyframes; the MJCF include's switch brings its time step.
  ASSERT_EQ(world->keyframes.size(), 1u);
  EXPECT_EQ(world->keyframes[0].name, "start");
  EXPECT_EQ(world->simulate_option.timestep, 0.002f);

  auto model = SceneLoaderFromFile{testdata("scenes/composition/composition.json")}.try_load();
  ASSERT_TRUE(model.has_value()) << model.error().message();
  // The tolerance of isApprox is relative to the vectors' length: (2, 0, 1.5) is 2.5 long, so 1e-5
  // allows an error of about 2.5e-5.
  EXPECT_TRUE(link_position(*model, "pole//pendulum").isApprox(Eigen::Vector3f(2, 0, 1.5f), 1e-5f));
  EXPECT_TRUE(link_position(*model, "upper//arm").isApprox(Eigen::Vector3f(0, 2, 1), 1e-5f));
  EXPECT_TRUE(link_position(*model, "arm//robot").isApprox(Eigen::Vector3f(-2, 0, 0.1f), 1e-5f));
}

TEST(SceneLoaderFromBuf, MjcfStringsCompile) {
  auto model = SceneLoaderFromBuf{std::nullopt, arm_mjcf, SceneFormat::Mjcf}.try_load();
  ASSERT_TRUE(model.has_value()) << model.error().message();
  EXPECT_TRUE(link_position(*model, "b").isApprox(Eigen::Vector3f(0, 0, 1)));

  // A buffer without a source path can be loaded as long as it names no relative file; this
  // include does, and there is no folder to resolve it against.
  auto relative = SceneLoaderFromBuf{std::nullopt, R"(<mujoco><include file="part.xml"/></mujoco>)", SceneFormat::Mjcf}
                      .try_load();
  ASSERT_FALSE(relative.has_value());
  EXPECT_NE(relative.error().message().find("relative include cannot be resolved without a source file path"),
            std::string::npos)
      << relative.error().message();
}

// The file names itself, so following the include would never end. The load must stop with a Parse
// error whose text shows the chain, here the same path twice.
TEST(SceneLoaderFromFile, MjcfIncludingItselfIsACycle) {
  const TempDir dir;
  const std::filesystem::path self = dir.write("self.xml", R"(<mujoco><include file="self.xml"/></mujoco>)");
  auto model = SceneLoaderFromFile{self}.try_load();
  ASSERT_FALSE(model.has_value());
  EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(model.error().value));
  EXPECT_NE(model.error().message().find(self.string() + "\n -> " + self.string()), std::string::npos)
      << model.error().message();
}

// A world without a source path still compiles, since this one refers to no files. The loader
// takes the source directory from source_path when there is one.
TEST(SceneLoaderFromVsd, SourceDirectoryComesFromTheWorld) {
  auto world = VsdLoaderFromBuf{std::nullopt, arm_mjcf, SceneFormat::Mjcf}.try_load();
  ASSERT_TRUE(world.has_value()) << world.error().message();
  EXPECT_EQ(world->source_path, std::nullopt);
  EXPECT_TRUE(SceneLoaderFromVsd{*world}.try_load().has_value());

  World rooted = *world;
  // The root has no parent to act as source directory, so the same world that compiled above is
  // now refused, although it needs no file.
  rooted.source_path = "/";
  auto refused = SceneLoaderFromVsd{std::move(rooted)}.try_load();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Path has no parent: /");
}

}  // namespace
}  // namespace tarvensim::loader
