/*
 * Bakes an environment panorama into a prefiltered cube map and a lookup table on the GPU. The
 * panorama is uploaded and projected onto a source cube, which gets a mip chain; the filter passes
 * then sample that cube and write each output level. From projection to optional format
 * conversion, the work is recorded into one command buffer, submitted once, and followed by the
 * downloads. Handles are created through a single helper, whose shutdown ends the call, so the
 * steps return early on failure without releasing anything themselves.
 */
#include <cstdio>
#include <vector>

#include "pass_setup.hpp"
#include "print_line.hpp"
#include "shader_sources.hpp"
#include "tarven_ibl_baker/descriptor_set_info.hpp"
#include "tarven_ibl_baker/graphics_pipeline_desc.hpp"
#include "tarven_ibl_baker/ibl_lib.hpp"
#include "tarven_ibl_baker/image_transfers.hpp"
#include "tarven_ibl_baker/read_back.hpp"
#include "tarven_ibl_baker/render_pass_desc.hpp"
#include "tarven_ibl_baker/shader_compiler.hpp"

namespace IBLLib {

namespace {

// Both cubes are rendered in this format. A caller asking for the same format gets the filtered
// cube directly, without a conversion step.
constexpr VkFormat kWorkFormat = VK_FORMAT_R32G32B32A32_SFLOAT;
constexpr VkFormat kLutFormat = VK_FORMAT_R8G8B8A8_UNORM;

using console::printLine;

/// The GPU objects of one call, made by the helper and released by its teardown.
struct Targets {
  VkSampler sampler = VK_NULL_HANDLE;
  VkImage sourceCube = VK_NULL_HANDLE;
  VkImageView sourceCubeView = VK_NULL_HANDLE;
  VkImage filteredCube = VK_NULL_HANDLE;
  std::vector<std::vector<VkImageView>> filteredViews;  ///< per level, six faces
  VkImage lut = VK_NULL_HANDLE;
  VkImageView lutView = VK_NULL_HANDLE;
};

// Stops at the first failure and leaves the remaining handles null; what was already made stays
// with the helper until shutdown.
Result createTargets(vkHelper& helper, const CubemapSizes& sizes, Targets& targets) {
  const std::uint32_t R = sizes.resolution;
  VkSamplerCreateInfo samplerInfo{};
  vkHelper::fillSamplerCreateInfo(samplerInfo);
  // The shader computes an explicit level of detail per sample, so the sampler's upper limit has
  // to lie beyond the last source level, or the blurrier levels would be cut off.
  samplerInfo.maxLod = float(sizes.sourceLevels + 1);
  if (helper.createSampler(targets.sampler, samplerInfo) != VK_SUCCESS) return Result::VulkanError;

  // The source cube is rendered to, transferred from and to while its levels are filled, and
  // finally sampled, hence the four usages. One cube view spans all levels and faces because the
  // shader reads it as a samplerCube with a chosen level.
  if (helper.createImage2DAndAllocate(targets.sourceCube, R, R, kWorkFormat,
                                      VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                          VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                                      sizes.sourceLevels, 6, VK_IMAGE_TILING_OPTIMAL,
                                      VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VK_SHARING_MODE_EXCLUSIVE,
                                      VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT) != VK_SUCCESS ||
      helper.createImageView(targets.sourceCubeView, targets.sourceCube,
                             {VK_IMAGE_ASPECT_COLOR_BIT, 0, sizes.sourceLevels, 0, 6}, VK_FORMAT_UNDEFINED,
                             VK_IMAGE_VIEW_TYPE_CUBE) != VK_SUCCESS)
    return Result::VulkanError;

  if (helper.createImage2DAndAllocate(targets.filteredCube, R, R, kWorkFormat,
                                      VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                          VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                                      sizes.outputLevels, 6, VK_IMAGE_TILING_OPTIMAL,
                                      VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VK_SHARING_MODE_EXCLUSIVE,
                                      VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT) != VK_SUCCESS)
    return Result::VulkanError;
  // Each view covers exactly one level and one face, since a pass binds the six faces of a level
  // as six separate colour attachments.
  targets.filteredViews.assign(sizes.outputLevels, std::vector<VkImageView>(6));
  for (std::uint32_t level = 0; level < sizes.outputLevels; ++level)
    for (std::uint32_t face = 0; face < 6; ++face)
      if (helper.createImageView(targets.filteredViews[level][face], targets.filteredCube,
                                 {VK_IMAGE_ASPECT_COLOR_BIT, level, 1, face, 1}) != VK_SUCCESS)
        return Result::VulkanError;

  // The table is bound in the framebuffer of every level, so it must be at least as large as the
  // biggest one, R × R at level 0.
  if (helper.createImage2DAndAllocate(targets.lut, R, R, kLutFormat,
                                      VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) !=
          VK_SUCCESS ||
      helper.createImageView(targets.lutView, targets.lut, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}) != VK_SUCCESS)
    return Result::VulkanError;
  return Result::Success;
}

// What the filter draws share: one render pass, pipeline and descriptor set serve every level, and
// just the framebuffer, render area and push constants change.
struct FilterPass {
  VkRenderPass renderPass = VK_NULL_HANDLE;
  VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
};

/// Six faces of format 109, then the lookup table as attachment 6; the source cube at
/// binding 1; the push constants; a pipeline with its viewport fixed at R × R.
Result createFilterPass(vkHelper& helper, const Targets& targets, VkShaderModule vertexModule,
                        VkShaderModule fragmentModule, std::uint32_t R, FilterPass& pass) {
  RenderPassDesc renderPassDesc;
  // The order fixes the attachment numbers: 0 to 5 match outFace0 to outFace5 in the shader and 6
  // matches outLUT. The view list built in recordFilterPasses must follow the same order.
  for (int face = 0; face < 6; ++face) detail::addColourAttachment(renderPassDesc, kWorkFormat);
  detail::addColourAttachment(renderPassDesc, kLutFormat);
  // Every level's pass writes the lookup-table attachment (only the last pass's contents
  // are kept): each pass's writes and layout transitions wait for the previous pass's
  // colour writes, so an earlier pass's store cannot land on the final table.
  renderPassDesc.addDependency({VK_SUBPASS_EXTERNAL, 0, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                                VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, 0});
  // The create-info points into renderPassDesc, so the dependency has to be added before this call
  // and the description must still be alive during it.
  if (helper.createRenderPass(pass.renderPass, renderPassDesc.getInfo()) != VK_SUCCESS) return Result::VulkanError;

  DescriptorSetInfo setInfo;
  // Binding 1 is uCubeMap in the fragment source. Binding 0, the panorama, is not read by the
  // filterCubeMap entry, so this set leaves it out.
  setInfo.addCombinedImageSampler(targets.sampler, targets.sourceCubeView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 1,
                                  VK_SHADER_STAGE_FRAGMENT_BIT);
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  if (setInfo.create(helper, setLayout, pass.set) != VK_SUCCESS) return Result::VulkanError;
  helper.updateDescriptorSets(setInfo.getWrites());

  // The range must cover the shader's push constant block, and the same stage, offset and size are
  // used again when the values are pushed.
  const VkPushConstantRange range{VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(FilterParameters)};
  if (helper.createPipelineLayout(pass.pipelineLayout, setLayout, {range}) != VK_SUCCESS) return Result::VulkanError;
  GraphicsPipelineDesc pipelineDesc;
  pipelineDesc.addShaderStage(vertexModule, VK_SHADER_STAGE_VERTEX_BIT, "main");
  // The name must equal the entry point given to compileShader in run, because the pipeline looks
  // it up in the module.
  pipelineDesc.addShaderStage(fragmentModule, VK_SHADER_STAGE_FRAGMENT_BIT, "filterCubeMap");
  // One blend state for each colour attachment of the subpass: six faces plus the table.
  pipelineDesc.addColorBlendAttachment(detail::opaqueBlend(), 7);
  // A fixed viewport lets a single pipeline draw every level; smaller levels are cut out by the
  // render area, and the shader rescales its UV to make up for it.
  pipelineDesc.setViewportExtent({R, R});
  pipelineDesc.setPipelineLayout(pass.pipelineLayout);
  pipelineDesc.setRenderPass(pass.renderPass);
  if (helper.createPipeline(pass.pipeline, pipelineDesc.getInfo()) != VK_SUCCESS) return Result::VulkanError;
  return Result::Success;
}

// Every value other than 0 and 1 counts as Charlie, which matches the final else branch of
// importanceSample in the shader.
const char* filteringLine(std::uint32_t distribution) {
  switch (distribution) {
    case 0: return "Filtering lambertian";
    case 1: return "Filtering GGX";
    default: return "Filtering Charlie";
  }
}

/// Level by level, smallest first: each level is one draw writing its six faces (and, in
/// the level-0 pass, the lookup table).
Result recordFilterPasses(vkHelper& helper, VkCommandBuffer commandBuffer, const SampleOptions& options,
                          const CubemapSizes& sizes, const Targets& targets, const FilterPass& pass) {
  const std::uint32_t R = sizes.resolution;
  const std::uint32_t n = sizes.outputLevels;
  helper.bindDescriptorSet(commandBuffer, pass.pipelineLayout, pass.set);
  vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pass.pipeline);
  // The decrement happens inside the test, so an unsigned counter can reach 0 without wrapping
  // into the body: n = 3 visits 2, 1, 0, and n = 0 visits nothing. Level 0 has to come last
  // because that pass leaves the final table contents.
  for (std::uint32_t level = n; level-- > 0;) {
    // With R = 256, level 3 gives an edge of 32. The UV at the far side of that area is 32/256 =
    // 0.125, and the shader multiplies it by 2^3 to get back to 1.
    const std::uint32_t edge = R >> level;
    // A copy, so that appending the table view does not alter the stored face list.
    std::vector<VkImageView> views = targets.filteredViews[level];
    views.push_back(targets.lutView);
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (helper.createFramebuffer(framebuffer, pass.renderPass, edge, edge, views) != VK_SUCCESS)
      return Result::VulkanError;
    detail::toRenderTarget(helper, commandBuffer, targets.filteredCube, level, 1);
    const FilterParameters parameters{levelRoughness(level, n), options.sampleCount, level, R, options.lodBias,
                                      options.distribution};
    // The values are copied into the command buffer while recording, so each draw keeps its own
    // set even though this local variable is gone after the iteration.
    vkCmdPushConstants(commandBuffer, pass.pipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(parameters),
                       &parameters);
    helper.beginRenderPass(commandBuffer, pass.renderPass, framebuffer, {{0, 0}, {edge, edge}});
    // No vertex buffer is bound: the vertex shader derives the three corners of its covering
    // triangle from gl_VertexIndex.
    vkCmdDraw(commandBuffer, 3, 1, 0, 0);
    vkCmdEndRenderPass(commandBuffer);
  }
  return Result::Success;
}

// Runs the whole bake in order and returns the first failure. It never cleans up, so the caller
// must shut the helper down whatever the result.
Result run(vkHelper& helper, const SampleOptions& options) {
  if (helper.initialize(0, 1, options.debug, options.pipelineCacheEnabled ? options.pipelineCachePath : nullptr) !=
      VK_SUCCESS)
    return Result::VulkanInitializationFailed;

  VkImage panorama = VK_NULL_HANDLE;
  if (const Result uploaded = uploadImage(helper, options.inputPath, panorama); uploaded != Result::Success)
    return uploaded;

  VkShaderModule vertexModule = VK_NULL_HANDLE;
  VkShaderModule fragmentModule = VK_NULL_HANDLE;
  // This vertex module serves twice, in the panorama projection and in the filter pipeline.
  if (const Result compiled =
          compileShader(helper, kFullscreenVertexSource, "main", vertexModule, ShaderCompiler::Stage::Vertex);
      compiled != Result::Success)
    return compiled;
  if (const Result compiled = compileShader(helper, kFilterFragmentSource, "filterCubeMap", fragmentModule,
                                            ShaderCompiler::Stage::Fragment);
      compiled != Result::Success)
    return compiled;

  // The panorama's height feeds the size computation, so the upload has to come first. An empty
  // result means the requested resolution and level count do not fit together.
  const std::optional<CubemapSizes> sizes = computeCubemapSizes(
      helper.getCreateInfo(panorama)->extent.height, options.cubemapResolution, options.mipLevelCount, options.distribution);
  if (!sizes) {
    printLine("Error: CubemapResolution incompatible with MipmapCount");
    return Result::InvalidArgument;
  }

  Targets targets;
  FilterPass pass;
  if (createTargets(helper, *sizes, targets) != Result::Success ||
      createFilterPass(helper, targets, vertexModule, fragmentModule, sizes->resolution, pass) != Result::Success)
    return Result::VulkanError;

  // From here on commands are merely recorded. The progress lines below therefore mark the
  // recording of a step, not its completion on the GPU.
  VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
  if (helper.createCommandBuffer(commandBuffer) != VK_SUCCESS ||
      helper.beginCommandBuffer(commandBuffer, VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT) != VK_SUCCESS)
    return Result::VulkanError;

  printLine("Transform panorama image to cube map");
  if (const Result transformed = panoramaToCubemap(helper, commandBuffer, vertexModule, panorama, targets.sourceCube);
      transformed != Result::Success) {
    printLine("Failed to transform panorama image to cube map");
    return transformed;
  }
  printLine("Generating mipmap levels");
  // Needs the cube's base level from the projection above. The filter reads coarser levels for
  // samples of low probability, so the chain must be complete before the filter draws.
  generateMipmapLevels(helper, commandBuffer, targets.sourceCube, sizes->sourceLevels, sizes->resolution,
                       VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
  printLine(filteringLine(options.distribution));
  if (const Result filtered = recordFilterPasses(helper, commandBuffer, options, *sizes, targets, pass);
      filtered != Result::Success)
    return filtered;

  // Image and layout travel as a pair: the download must be told the layout the chosen image is
  // really in, which differs between the direct and the converted path.
  VkImage output = targets.filteredCube;
  VkImageLayout outputLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  if (options.targetFormat != kWorkFormat) {
    output = VK_NULL_HANDLE;
    if (const Result converted = convertVkFormat(helper, commandBuffer, targets.filteredCube, output,
                                                 options.targetFormat, outputLayout);
        converted != Result::Success) {
      printLine("Failed to convert Image ");
      return converted;
    }
    outputLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  }

  // The downloads below read what these commands produce, so submission has to come before them.
  if (helper.endCommandBuffer(commandBuffer) != VK_SUCCESS || helper.executeCommandBuffer(commandBuffer) != VK_SUCCESS)
    return Result::VulkanError;

  if (downloadCubemap(helper, output, options.outputPath, outputLayout) != Result::Success) {
    printLine("Failed to download Image ");
    return Result::VulkanError;
  }
  // A null path skips the table download; the table itself is rendered either way.
  if (options.outputLutPath &&
      download2DImage(helper, targets.lut, options.outputLutPath, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL) !=
          Result::Success) {
    printLine("Failed to download Image ");
    return Result::VulkanError;
  }
  return Result::Success;
}

}  // namespace

// Shutdown follows every return from run, including a failed initialize, and releases what the
// steps left behind.
Result sample(const SampleOptions& options) {
  vkHelper helper;
  const Result result = run(helper, options);
  helper.shutdown();
  return result;
}

}  // namespace IBLLib
