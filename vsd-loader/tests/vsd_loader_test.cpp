// Loading scenes through the scene loader: dispatch by extension, nested compositions,
// the include stack, and the checks of the finished scene.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>
#include <tarven_log_testing/log_capture.hpp>
#include <unistd.h>

#include "vsd_loader/vsd_loader.hpp"

namespace vsd_loader {
namespace {

namespace vsd = velkora_scene_descriptor;
using common_compiler_testing::MemoryLoader;

/// An MJCF model "arm" with one body "upper" at 0, 0, 1 on a hinge.
const std::string arm_xml = R"(<mujoco model="arm"><worldbody>
  <body name="upper" pos="0 0 1"><joint name="shoulder" type="hinge"/><geom type="sphere" size="0.1"/></body>
</worldbody></mujoco>)";

/// A URDF robot "bot" with one link.
const std::string bot_urdf = R"(<robot name="bot"><link name="chassis">
  <collision><geometry><mesh filename="package://demo/meshes/chassis.stl"/></geometry></collision>
</link></robot>)";

// Scans for a body by its composed link name. A miss records a non-fatal failure and returns a
// static default body, so the caller still has a valid reference; a hit refers into `world`, which
// must outlive it.
const vsd::multibody::body::Body& body_named(const vsd::World& world, const std::string& link) {
  for (const auto& body : world.hierarchy.bodies) {
    if (body.link.name == link) return body;
  }
  ADD_FAILURE() << "no body " << link;
  static const vsd::multibody::body::Body none;
  return none;
}

// Loads `top` as if it were the file `path` and returns the error text. An unexpected success
// fails the test and yields an empty string, because there is no error to read then. The default
// path makes relative includes resolve against /w.
std::string load_error(const std::string& top, const MemoryLoader& loader, const std::filesystem::path& path = "/w/top.json") {
  auto loaded = from_buf_async(top, path, loader);
  EXPECT_FALSE(loaded.has_value());
  return loaded ? std::string() : loaded.error().message();
}

// URDF is taken in lower or upper case but not as `Urdf`, while upper-case XML and JSON are
// refused. By std::filesystem rules `/w/.xml` has no extension and that of `/w/model.` is a bare
// dot, so neither counts as MJCF.
TEST(LoadIntoVsdx, ReaderFollowsTheExactExtension) {
  // The manifest lets the robot's `package://demo/...` mesh resolve.
  const MemoryLoader loader({{"/w/package.xml", "<package><name>demo</name></package>"},
                             {"/w/arm.xml", arm_xml},
                             {"/w/arm.XML", arm_xml},
                             {"/w/bot.urdf", bot_urdf},
                             {"/w/bot.URDF", bot_urdf},
                             {"/w/bot.Urdf", bot_urdf},
                             {"/w/s.json", R"({"name": "s"})"},
                             {"/w/s.JSON", R"({"name": "s"})"},
                             {"/w/m.Usda", ""},
                             {"/w/x.obj", ""},
                             {"/w/noext", ""},
                             {"/w/.xml", arm_xml},
                             {"/w/model.", arm_xml}});
  const struct {
    const char* path;
    const char* scene_name;  // empty: unsupported
  } cases[] = {{"/w/arm.xml", "arm"}, {"/w/bot.urdf", "bot"}, {"/w/bot.URDF", "bot"}, {"/w/s.json", "s"},
               {"/w/arm.XML", ""},    {"/w/bot.Urdf", ""},    {"/w/s.JSON", ""},      {"/w/m.Usda", ""},
               {"/w/x.obj", ""},      {"/w/noext", ""},       {"/w/.xml", ""},        {"/w/model.", ""}};
  for (const auto& c : cases) {
    common_compiler::CycleIncludeChecker stack;
    auto loaded = load_into_vsdx_async(c.path, loader, stack);
    if (*c.scene_name) {
      ASSERT_TRUE(loaded.has_value()) << c.path << ": " << loaded.error().message();
      EXPECT_EQ(loaded->vsd.name, c.scene_name);
      EXPECT_TRUE(loaded->includes.empty());
    } else {
      ASSERT_FALSE(loaded.has_value()) << c.path;
      EXPECT_EQ(loaded.error().message(), std::string("Unsupported file format: ") + c.path);
    }
  }
}

// The extension of `/w/x.obj` is unsupported, yet the read error is what comes back, so the fetch
// runs before the choice of a reader.
TEST(LoadIntoVsdx, FetchFailureComesFirst) {
  const MemoryLoader loader;
  for (const char* path : {"/w/x.obj", "/w/arm.xml", "/w/s.vsdb"}) {
    common_compiler::CycleIncludeChecker stack;
    auto loaded = load_into_vsdx_async(path, loader, stack);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(std::holds_alternative<LoadError::IoError>(loaded.error().value));
    EXPECT_EQ(loaded.error().message(), std::string("read_to_buf failed: ") + path + ": No such file or directory");
  }
}

// For USD the loader's bytes just get the load past the fetch; the reader then opens the path on
// disk. The cases are a path missing there, a directory and a malformed stage.
TEST(LoadIntoVsdx, UsdIsReadFromTheLocalFileSystem) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vsd-loader-usd-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path stage = dir / "stage.usda";
  std::ofstream(stage) << "#usda 1.0\ndef Xform \"A\" {\n";
  // The loader must know all three paths, or the load would stop at a read error. Its bytes for
  // the stage have no open brace, so the syntax error expected below can come only from the file
  // on disk.
  const MemoryLoader loader({{"/w/m.usda", "#usda 1.0\n"}, {stage.string(), "#usda 1.0\n"}, {dir.string() + "/d.usd", ""}});
  std::filesystem::create_directories(dir / "d.usd");
  const struct {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {"/w/m.usda", "Invalid path `/w/m.usda`: failed to access filesystem-backed USD source: No such file or directory"},
      {dir / "d.usd", "Invalid path `" + (dir / "d.usd").string() + "`: filesystem-backed USD source is not a file"},
      // The stage is read from the file, whatever the loader's bytes are.
      {stage, "failed to compile USD `" + stage.string() + "`: " + stage.string() + ":3:1: expected '}', found end of file"},
  };
  for (const auto& c : cases) {
    common_compiler::CycleIncludeChecker stack;
    auto loaded = load_into_vsdx_async(c.path, loader, stack);
    ASSERT_FALSE(loaded.has_value()) << c.path;
    EXPECT_EQ(loaded.error().message(), c.error);
  }
  std::filesystem::remove_all(dir);
}

TEST(LoadIntoVsdx, AConvertedStageLogsItsCompositionDiagnosticsAfterTheConvertersSummary) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vsd-loader-usd-log-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path stage = dir / "stage.usda";
  std::ofstream(stage) << "#usda 1.0\n"
                          "def Xform \"Ref\" ( prepend references = @missing.usda@ ) {}\n"
                          "def Xform \"Robot\" ( prepend apiSchemas = [\"PhysicsArticulationRootAPI\", "
                          "\"PhysicsFilteredPairsAPI\", \"PhysicsRigidBodyAPI\"] ) {}\n";
  const MemoryLoader loader({{stage.string(), ""}});
  common_compiler::CycleIncludeChecker stack;
  tarven_log_testing::LogCapture log(spdlog::level::warn);
  auto loaded = load_into_vsdx_async(stage, loader, stack);
  // Cleaning up before the first assertion leaves no directory behind when one of them ends the
  // test early.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  // This check is fatal because the next line indexes the first body. `Ref` contributes none, so
  // `Robot` is the single one, named by its full prim path.
  ASSERT_EQ(loaded->vsd.hierarchy.bodies.size(), 1u);
  EXPECT_EQ(loaded->vsd.hierarchy.bodies[0].link.name, "/Robot");
  EXPECT_EQ(loaded->vsd.source_path, stage);
  const std::string text = log.text();
  // The second pattern cannot match inside the summary, which has `::diagnostic` right after
  // `usd2vsd_rs`.
  const auto summary = text.find("usd2vsd_rs::diagnostic|warning|unsupported USD features ignored");
  const auto composition = text.find("usd2vsd_rs|warning|");
  // A text that is not found gives npos, the largest value, so a missing composition line would
  // satisfy the less-than check below unless it is ruled out first.
  ASSERT_NE(summary, std::string::npos) << text;
  ASSERT_NE(composition, std::string::npos) << text;
  EXPECT_LT(summary, composition) << text;
}

TEST(FromBuf, NestedCompositionsComposeNamesPosesAndPaths) {
  const float quarter = std::numbers::pi_v<float> / 2;
  // The quaternion is written x, y, z, w and uses half the angle: for a quarter turn about z, both
  // z and w are about 0.707107. std::to_string keeps six decimals, so the pose below needs a
  // tolerance.
  const std::string turn = "[0, 0, " + std::to_string(std::sin(quarter / 2)) + ", " + std::to_string(std::cos(quarter / 2)) + "]";
  // Include paths resolve against the including file's directory: `../models/arm.xml` in
  // `/w/sub/mid.json` means `/w/models/arm.xml`. The loader has no `never.json`, so the load can
  // succeed only if the includes in `leaf.vsd.json` are not followed.
  const MemoryLoader loader({
      {"/w/sub/mid.json", R"({"includes": [{"path": "../models/arm.xml", "name": "arm", "position": [1, 0, 0]},
                                            {"path": "/w/leaf.vsd.json", "name": "leaf"}],
                              "vsd": {"name": "mid", "assets": {"meshes": {"box": {"source": {"Path": {"path": "box.stl"}}}}}}})"},
      {"/w/models/arm.xml", arm_xml},
      {"/w/leaf.vsd.json", R"({"includes": [{"path": "never.json"}], "vsd": {}, "name": "leaf"})"},
      {"/w/robots/bot.urdf", bot_urdf},
      {"/w/robots/package.xml", "<package><name>demo</name></package>"},
  });
  const std::string top = R"({"includes": [
      {"path": "sub/mid.json", "name": "m", "position": [1, 0, 0], "orientation": )" + turn + R"(},
      {"path": "robots/bot.urdf"}], "vsd": {"name": "top"}})";
  auto loaded = from_buf_async(top, "/w/top.json", loader);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  EXPECT_EQ(loaded->name, "top");
  EXPECT_EQ(loaded->source_path, std::filesystem::path("/w/top.json"));

  // The name is the element's own, then `//`, then the include names from the outermost inwards.
  // For the pose, the body sits at (1, 0, 1) in mid; the turn makes that (0, 1, 1), and mid's
  // offset brings it to (1, 1, 1).
  const vsd::multibody::body::Body& upper = body_named(*loaded, "upper//m/arm");
  // mid at (1, 0, 0) turned a quarter about z; the arm 1 along mid's x, its body 1 up.
  EXPECT_TRUE(upper.link.local_translation.isApprox(Eigen::Vector3f(1, 1, 1), 1e-5f))
      << upper.link.local_translation.transpose();
  // The lookup itself is the check, since a missing body fails the test. This include gives no
  // name, and the suffix becomes `bot`.
  body_named(*loaded, "chassis//bot");
  // Asset paths are anchored to the directory of the file that names them.
  EXPECT_EQ(std::get<vsd::mesh::MeshPath>(loaded->assets.meshes.at("box//m").source).path, "/w/sub/box.stl");
  // The key keeps the package URI plus the include suffix, while the path is resolved through the
  // `package.xml` beside the robot, which declares `demo`.
  EXPECT_EQ(std::get<vsd::mesh::MeshPath>(loaded->assets.meshes.at("package://demo/meshes/chassis.stl//bot").source).path,
            "/w/robots/meshes/chassis.stl");
}

// `/w/top.json` is passed as a buffer and is not in the loader. Getting the cycle message and not
// a read error shows that the buffer's own path is on the stack, and that the stack is checked
// before the fetch.
TEST(FromBuf, IncludeStackRefusesCycles) {
  const MemoryLoader loader({
      {"/w/a.json", R"({"includes": [{"path": "top.json"}], "vsd": {"name": "a"}})"},
      {"/w/b.json", R"({"name": "b"})"},
      {"/w/cyclic.xml", R"(<mujoco model="c"><include file="top.json"/></mujoco>)"},
  });
  const std::string cycle = "Cycle include detected:\n/w/top.json\n -> /w/a.json\n -> /w/top.json";
  EXPECT_EQ(load_error(R"({"includes": [{"path": "a.json"}], "vsd": {}})", loader), cycle);
  // The first include was merged, yet the load fails as a whole.
  EXPECT_EQ(load_error(R"({"includes": [{"path": "b.json"}, {"path": "a.json"}], "vsd": {}})", loader), cycle);
  // An MJCF file enters its own includes on the same stack.
  const std::string through_mjcf = load_error(R"({"includes": [{"path": "cyclic.xml"}], "vsd": {}})", loader);
  EXPECT_NE(through_mjcf.find("/w/top.json\n -> /w/cyclic.xml\n -> /w/top.json"), std::string::npos) << through_mjcf;
  // One file included twice, one after the other, is no cycle.
  auto twice = from_buf_async(R"({"includes": [{"path": "b.json", "name": "x"}, {"path": "b.json", "name": "y"}], "vsd": {}})",
                              "/w/top.json", loader);
  // An entry has to leave the stack once its include is finished, or the second `b.json` would
  // count as a cycle.
  EXPECT_TRUE(twice.has_value()) << twice.error().message();
}

TEST(FromBuf, FailuresEndTheLoad) {
  const std::string actuator = R"({"name": "m", "actuator_type": "Motor", "target": {"Joint": "shoulder"}, "gear": [1, 0, 0, 0, 0, 0]})";
  const MemoryLoader loader({
      {"/w/arm.xml", arm_xml},
      {"/w/broken.json", R"({"includes": [{"path": 7}], "vsd": {}})"},
      {"/w/motor.json", R"({"name": "motor", "actuators": [)" + actuator + "]}"},
  });
  // The parse position counts within the included file: the 7 stands at column 24 of
  // `broken.json`, and the error is reported just after it. `arm.stl` fails on the read, before
  // its extension matters. Both unnamed `motor.json` includes get the same suffix, so `m//motor`
  // clashes while merging, whereas the top scene's own two actuators clash as plain `m` in the
  // final validation.
  const struct {
    std::string top;
    std::string error;
  } cases[] = {
      {R"({"includes": [{"path": "missing.json"}], "vsd": {}})",
       "read_to_buf failed: /w/missing.json: No such file or directory"},
      {R"({"includes": [{"path": "arm.stl"}], "vsd": {}})", "read_to_buf failed: /w/arm.stl: No such file or directory"},
      {R"({"includes": [{"path": "broken.json"}], "vsd": {}})",
       "/w/broken.json: invalid type: integer `7`, expected path string at line 1 column 25"},
      {R"({"includes": [{"path": "motor.json"}, {"path": "motor.json"}], "vsd": {}})",
       "Failed to merge vsd: Duplicate actuator name found: `m//motor`, at indices 0 and 1"},
      {R"({"name": "s", "actuators": [)" + actuator + ", " + actuator + "]}", "Scene validation failed: Duplicate actuator name found: `m`, at indices 0 and 1"},
      {R"({"hierarchy": {"gaussian_splats": [{"name": "s", "asset": "nowhere"}]}})",
       "Scene validation failed: Gaussian splat 's' references unknown asset 'nowhere'."},
  };
  for (const auto& c : cases) {
    const std::string error = load_error(c.top, loader);
    EXPECT_EQ(error, c.error) << c.top;
  }
}

TEST(FromBuf, SourcePathsAndLog) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The keys are absolute, so a relative source such as `scene.json` must have its includes
  // resolved against the working directory before the loader is asked.
  const MemoryLoader loader({{(cwd / "arm.xml").string(), arm_xml}, {"/w/arm.xml", arm_xml}});
  const std::string top = R"({"includes": [{"path": "arm.xml", "name": "a"}],
      "vsd": {"assets": {"meshes": {"box": {"source": {"Path": {"path": "box.stl"}}}}}}})";
  // Path equality goes element by element, so a `.` left over from `./scene.json` would make the
  // mesh path differ.
  const struct {
    const char* source;
    std::filesystem::path mesh;
  } cases[] = {{"scene.json", cwd / "box.stl"}, {"./scene.json", cwd / "box.stl"}, {"/w/top.json", "/w/box.stl"}};
  for (const auto& [source, mesh] : cases) {
    tarven_log_testing::LogCapture log(spdlog::level::info);
    auto loaded = from_buf_async(top, source, loader);
    ASSERT_TRUE(loaded.has_value()) << source << ": " << loaded.error().message();
    // The source path is kept as given; the paths inside are absolute.
    EXPECT_EQ(loaded->source_path, std::filesystem::path(source));
    EXPECT_EQ(std::get<vsd::mesh::MeshPath>(loaded->assets.meshes.at("box").source).path, mesh);
    body_named(*loaded, "upper//a");
    // The whole log is compared, so the included arm must add no info line of its own.
    EXPECT_EQ(log.text(), std::string("vsd_loader|info|Loading VSD from buffer: ") + source +
                              "\nvsd_loader::reader|info|VSD loaded successfully: " + source + "\n");
  }
  // 0x80 is an empty msgpack map; it is the path `/` that gets refused. The empty path below fails
  // with a different message.
  auto root = from_msgpack_buf_async(std::vector<std::uint8_t>{0x80}, "/", loader);
  ASSERT_FALSE(root.has_value());
  EXPECT_EQ(root.error().message(), "Path has no parent: /");
  EXPECT_EQ(load_error("{}", loader, ""), "Invalid path ``: path has no file stem");
}

TEST(FromMsgpackBuf, ReadsCompositionsLikeJson) {
  // In msgpack 0x82 opens a map of two pairs, 0x92 an array of two, and 0xa0 plus the length a
  // short string, so 0xa7 precedes `arm.xml`. The literal below is split after some escapes
  // because a following `a` or `b` would be read as another hex digit.
  const MemoryLoader loader({{"/w/arm.xml", arm_xml}, {"/w/s.vsdb", std::string("\x81\xa4name\xa1s", 8)}});
  // {"includes": [{"path": "arm.xml", "name": "a"}, {"path": "s.vsdb", "name": "b"}], "vsd": {}}
  const std::string bytes =
      "\x82\xa8includes\x92\x82\xa4path\xa7" "arm.xml\xa4name\xa1" "a\x82\xa4path\xa6s.vsdb\xa4name\xa1" "b\xa3vsd\x80";
  tarven_log_testing::LogCapture log(spdlog::level::info);
  auto loaded = from_msgpack_buf_async({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                       "/w/top.vsdb", loader);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  body_named(*loaded, "upper//a");
  EXPECT_EQ(loaded->source_path, std::filesystem::path("/w/top.vsdb"));
  EXPECT_TRUE(log.text().starts_with("vsd_loader|info|Loading VSD from msgpack buffer: /w/top.vsdb\n")) << log.text();
}

}  // namespace
}  // namespace vsd_loader
