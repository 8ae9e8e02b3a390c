/*
 * Samples the cube image in a single compute dispatch and brings the six results back to the CPU
 * as floats. The shader writes them to a storage buffer, which is read only after the commands
 * that fill it have been submitted. When the pipeline cannot be made, the function returns early
 * with the zeros the result starts from.
 */
#include "app_framework_testing/cube_faces.hpp"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/transfer.hpp"

namespace app_framework_testing {

using namespace app_framework::render;

std::array<std::array<float, 4>, 6> sample_cube_faces(RenderDevice& gpu, const GpuImage& cube) {
  // Six RGBA colours of four 4-byte floats take 6 × 16 = 96 bytes, exactly the size of the
  // returned array, so the memcpy at the end needs no conversion. CopySrc is there for the
  // read-back.
  auto output = Buffer::create(gpu, {"colours", 6 * 16, BufferUsage::Storage | BufferUsage::CopySrc});
  auto layout = BindGroupLayout::create(gpu, "cube faces",
                                        {{0, ShaderStages::Compute, SampledTextureBinding{}},
                                         {1, ShaderStages::Compute, SamplerBinding{}},
                                         {2, ShaderStages::Compute, StorageBufferBinding{}}});
  auto pipeline = Pipeline::create_compute(
      gpu, {"cube faces", {{layout}, {}}, {"app_framework_testing/cube_faces", "cube_faces", {}}});
  EXPECT_TRUE(pipeline) << pipeline.error().message();
  std::array<std::array<float, 4>, 6> sampled{};
  if (!pipeline) return sampled;
  CommandEncoder encoder(gpu, "cube faces");
  {
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(*pipeline);
    pass.set_bind_group(0, BindGroup::create(gpu, "cube faces", layout,
                                             {{0, cube.view}, {1, cube.sampler}, {2, BufferBinding{output}}}));
    pass.dispatch_workgroups(1);
  }
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));
  const std::vector<std::byte> bytes = read_buffer(gpu, output, 0, 6 * 16);
  std::memcpy(sampled.data(), bytes.data(), sizeof(sampled));
  return sampled;
}

}  // namespace app_framework_testing
