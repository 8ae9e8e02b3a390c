/*
 * Checks how the two entry points, one taking a file and one taking text, find the files a model
 * names. An in-memory loader maps paths to contents and records the paths it was asked for, so a
 * test can check which places were tried and in what order. Paths are resolved from the folder of
 * the top file, the compiler's directory settings and the folder of the including file.
 */
#include "mjcf2vsd/async_load.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <tarven_log_testing/log_capture.hpp>

using tarven_log_testing::LogCapture;

namespace {

namespace vsd = velkora_scene_descriptor;

using common_compiler_testing::MemoryLoader;

// The include is resolved beside the including file, so `a.xml` inside `m/a.xml` leads back to the
// same file. It must end in an error and not in endless loading.
TEST(EntryFiles, SelfIncludeIsACycle) {
  const MemoryLoader loader(std::map<std::string, std::string>{{"m/a.xml", R"(<mujoco><include file="a.xml"/></mujoco>)"}});
  const auto world = mjcf2vsd::async_load::compile_from_file_async("m/a.xml", loader);
  ASSERT_FALSE(world.has_value());
  EXPECT_TRUE(world.error().message().starts_with("Cycle include detected:\n")) << world.error().message();
}

// The files exist only under `m/a/`, so each of the four asset kinds has to go through assetdir to
// be found. Their contents are empty, which shows that this compile needs the files to exist but
// does not decode them.
TEST(EntryFiles, AssetdirServesMeshesTexturesHfieldsAndClouds) {
  const MemoryLoader loader(std::map<std::string, std::string>{
      {"m/a.xml", R"(<mujoco><compiler assetdir="a"/><asset>
          <mesh name="mesh" file="p.obj"/>
          <texture name="tex" type="2d" file="t.png"/>
          <hfield name="hf" file="h.png" size="1 1 1 1"/>
          <gsplat name="cloud" file="c.ply"/>
        </asset></mujoco>)"},
      {"m/a/p.obj", ""},
      {"m/a/t.png", ""},
      {"m/a/h.png", ""},
      {"m/a/c.ply", ""},
  });
  const auto world = mjcf2vsd::async_load::compile_from_file_async("m/a.xml", loader);
  ASSERT_TRUE(world.has_value()) << world.error().message();
  EXPECT_EQ(world->source_path, std::filesystem::path("m/a.xml"));
}

// The model file exists only at `m/a/arm.xml`, the place assetdir would give, so the lookup has to
// fail for the test to pass.
TEST(EntryFiles, ModelFilesIgnoreAssetdir) {
  const MemoryLoader loader(std::map<std::string, std::string>{
      {"m/a.xml", R"(<mujoco><compiler assetdir="a"/><asset><model name="arm" file="arm.xml"/></asset></mujoco>)"},
      {"m/a/arm.xml", "<mujoco/>"},
  });
  const auto world = mjcf2vsd::async_load::compile_from_file_async("m/a.xml", loader);
  ASSERT_FALSE(world.has_value());
  EXPECT_NE(world.error().message().find("asset `arm.xml` was not found"), std::string::npos)
      << world.error().message();
}

// Without a path there is no folder to resolve against, so the name is used unchanged both for the
// loader request and for the path kept in the world.
TEST(EntryFiles, TextWithoutPathLooksMeshFilesUpAsWritten) {
  const MemoryLoader loader(std::map<std::string, std::string>{{"parts/box.obj", ""}});
  LogCapture log;
  constexpr const char* text_without_path = R"(<mujoco>
      <asset>
        <mesh name="box" file="parts/box.obj"/>
      </asset></mujoco>)";
  const auto world = mjcf2vsd::async_load::compile_from_buf_async(text_without_path, std::nullopt, loader);
  ASSERT_TRUE(world.has_value()) << world.error().message();
  EXPECT_EQ(loader.asked, std::vector<std::string>{"parts/box.obj"});
  const auto& source = world->assets.meshes.at("box").source;
  EXPECT_EQ(std::get<vsd::mesh::MeshPath>(source).path, "parts/box.obj");
  // The mesh record handed to the compile: its position text is the line number alone.
  const std::string text = log.text();
  const auto start = text.find("Start compile_mujoco ");
  ASSERT_NE(start, std::string::npos) << text;
  // Cuts out the one line that logs the model, so that a match in later log output cannot satisfy
  // the checks below.
  const std::string line = text.substr(start, text.find('\n', start) - start);
  EXPECT_NE(line.find("Mesh { name: Some(\"box\"), "), std::string::npos) << line;
  EXPECT_NE(line.find("file: Some(\"parts/box.obj\")"), std::string::npos) << line;
  EXPECT_NE(line.find("info: \"at line: 3\""), std::string::npos) << line;
  EXPECT_EQ(line.find(" in: "), std::string::npos) << line;
}

// The top file's meshdir also applies to a mesh declared in an included file, so `m` + `meshes` +
// `arm.obj` is tried first. After both lookups fail, the error names that first path only, and it
// is reported as a Parse error.
TEST(EntryFiles, MeshMissingInBothPlacesNamesThePrimaryPath) {
  const MemoryLoader loader(std::map<std::string, std::string>{
      {"m/main.xml", R"(<mujoco><compiler meshdir="meshes"/><include file="parts/arm.xml"/></mujoco>)"},
      {"m/parts/arm.xml", R"(<mujoco><asset><mesh name="arm" file="arm.obj"/></asset></mujoco>)"},
  });
  const auto world = mjcf2vsd::async_load::compile_from_file_async("m/main.xml", loader);
  ASSERT_FALSE(world.has_value());
  EXPECT_TRUE(std::holds_alternative<mjcf2vsd::common::LoadError::Parse>(world.error().value));
  EXPECT_EQ(world.error().message(),
            "Invalid path `m/meshes/arm.obj`: asset `arm.obj` was not found at the primary path or relative to its "
            "include file");
  // Under the mesh directory first, then beside the file that declared the mesh.
  EXPECT_EQ(loader.asked, (std::vector<std::string>{"m/meshes/arm.obj", "m/parts/arm.obj"}));
}

}  // namespace
