#include <gtest/gtest.h>

#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;

using namespace app_framework::render;

namespace {

ComputePipelineDescriptor square_pipeline(RenderDevice& device, std::vector<std::string> defs = {}) {
  auto layout = BindGroupLayout::create(
      device, "square",
      {{0, ShaderStages::Compute, StorageBufferBinding{.read_only = true}},
       {1, ShaderStages::Compute, StorageBufferBinding{}},
       {2, ShaderStages::Compute, StorageBufferBinding{}}});
  return {"square", {{layout}, PushConstantRange{ShaderStages::Compute, 4}},
          {"app_framework_tests/square", "square", std::move(defs)}};
}

}  // namespace

class PipelineCacheTest : public GpuTest {};

TEST_F(PipelineCacheTest, APipelineIsNotReadyUntilTheWorkerHasCompiledIt) {
  PipelineCache cache(device());
  const CachedPipelineId id = cache.queue_compute_pipeline(square_pipeline(device()));
  EXPECT_EQ(cache.status(id), PipelineStatus::Queued);
  EXPECT_EQ(cache.get_pipeline(id), nullptr);
  cache.process_queue();
  auto pipeline = cache.block_on(id);
  ASSERT_TRUE(pipeline) << pipeline.error().message();
  EXPECT_EQ(cache.status(id), PipelineStatus::Ready);
  EXPECT_EQ(cache.get_pipeline(id), *pipeline);
  EXPECT_FALSE(cache.error(id));
}

TEST_F(PipelineCacheTest, AMissingVariantFailsNamingModuleEntryAndDefsAndKeepsTheError) {
  PipelineCache cache(device());
  const CachedPipelineId id = cache.queue_compute_pipeline(square_pipeline(device(), {"TILE=16", "FAST"}));
  const std::string expected =
      "No shader variant was built for module \"app_framework_tests/square\", entry \"square\", defs [FAST,TILE=16]";
  auto pipeline = cache.block_on(id);
  ASSERT_FALSE(pipeline);
  EXPECT_EQ(pipeline.error().message(), expected);
  EXPECT_EQ(cache.status(id), PipelineStatus::Failed);
  EXPECT_EQ(cache.get_pipeline(id), nullptr);
  ASSERT_TRUE(cache.error(id));
  EXPECT_EQ(cache.error(id)->message(), expected);
}

TEST_F(PipelineCacheTest, SpecializingGivesOnePipelinePerKey) {
  PipelineCache cache(device());
  SpecializedPipelines<int> specialized;
  int made = 0;
  const auto make = [&](int) {
    ++made;
    return square_pipeline(device());
  };
  const CachedPipelineId first = specialized.specialize(cache, 1, make);
  EXPECT_EQ(specialized.specialize(cache, 1, make), first);
  EXPECT_NE(specialized.specialize(cache, 2, make), first);
  EXPECT_EQ(made, 2);
}

TEST_F(PipelineCacheTest, TheVulkanCacheIsWrittenToItsFileAndReadBack) {
  const std::filesystem::path file = output_dir() / "pipeline-cache-test.bin";
  std::filesystem::remove(file);
  {
    PipelineCache cache(device(), file);
    ASSERT_TRUE(cache.block_on(cache.queue_compute_pipeline(square_pipeline(device()))));
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  PipelineCache reloaded(device(), file);
  EXPECT_TRUE(reloaded.block_on(reloaded.queue_compute_pipeline(square_pipeline(device()))));
}

}  // namespace app_framework_test
