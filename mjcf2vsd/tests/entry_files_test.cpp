#include "mjcf2vsd/async_load.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace vsd = velkora_scene_descriptor;

// Files held in memory, keyed by their path text.
class MemoryLoader final : public common_compiler::AsyncLoad2Buf {
public:
  explicit MemoryLoader(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::expected<std::string, tarven_utils::path::PathError> try_load_async(
      const std::filesystem::path& path) const override {
    const auto found = files_.find(path.lexically_normal().string());
    if (found == files_.end()) {
      return std::unexpected(tarven_utils::path::PathError{
          path, {std::make_error_code(std::errc::no_such_file_or_directory), "not found"}, "read_to_buf failed"});
    }
    return found->second;
  }
  bool exists(const std::filesystem::path& path) const override {
    return files_.contains(path.lexically_normal().string());
  }

private:
  std::map<std::string, std::string> files_;
};

TEST(EntryFiles, SelfIncludeIsACycle) {
  const MemoryLoader loader(std::map<std::string, std::string>{{"m/a.xml", R"(<mujoco><include file="a.xml"/></mujoco>)"}});
  const auto world = mjcf2vsd::async_load::compile_from_file_async("m/a.xml", loader);
  ASSERT_FALSE(world.has_value());
  EXPECT_TRUE(world.error().message().starts_with("Cycle include detected:\n")) << world.error().message();
}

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

}  // namespace
