#include "app_framework/render/pipeline.hpp"

#include <fmt/format.h>

#include "app_framework/render/render_device.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

/// A shader module that lives for the pipeline's creation only.
class ShaderModule {
public:
  ShaderModule(VkDevice device, std::span<const std::uint32_t> words) : device_(device) {
    auto info = vk_info<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    info.codeSize = words.size_bytes();
    info.pCode = words.data();
    result_ = vkCreateShaderModule(device, &info, nullptr, &module_);
  }
  ~ShaderModule() { vkDestroyShaderModule(device_, module_, nullptr); }
  VkResult result() const { return result_; }
  VkShaderModule handle() const { return module_; }

private:
  VkDevice device_;
  VkShaderModule module_ = VK_NULL_HANDLE;
  VkResult result_;
};

/// The specialisation data of a shader's constants: one 32-bit word each (a VkBool32 for
/// a boolean, the value itself for an unsigned integer).
class Specialization {
public:
  explicit Specialization(const ShaderSource& shader) {
    for (const BoolConstant& c : shader.constants) add(c.id, c.value ? VK_TRUE : VK_FALSE);
    for (const UintConstant& c : shader.uint_constants) add(c.id, c.value);
    info_.mapEntryCount = static_cast<std::uint32_t>(entries_.size());
    info_.pMapEntries = entries_.data();
    info_.dataSize = values_.size() * sizeof(std::uint32_t);
    info_.pData = values_.data();
  }
  Specialization(const Specialization&) = delete;
  Specialization& operator=(const Specialization&) = delete;
  const VkSpecializationInfo* info() const { return entries_.empty() ? nullptr : &info_; }

private:
  std::vector<VkSpecializationMapEntry> entries_;
  std::vector<std::uint32_t> values_;
  VkSpecializationInfo info_{};

  void add(std::uint32_t id, std::uint32_t value) {
    entries_.push_back({id, static_cast<std::uint32_t>(values_.size() * sizeof(std::uint32_t)), sizeof(std::uint32_t)});
    values_.push_back(value);
  }
};

PipelineError vulkan_error(std::string_view label, std::string_view call, VkResult result) {
  return {fmt::format("Pipeline \"{}\": {} failed: {}", label, call, result_name(result))};
}

VkFormat vertex_format(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float32: return VK_FORMAT_R32_SFLOAT;
    case VertexFormat::Float32x2: return VK_FORMAT_R32G32_SFLOAT;
    case VertexFormat::Float32x3: return VK_FORMAT_R32G32B32_SFLOAT;
    case VertexFormat::Float32x4: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case VertexFormat::Uint32: return VK_FORMAT_R32_UINT;
    case VertexFormat::Unorm8x4: return VK_FORMAT_R8G8B8A8_UNORM;
  }
  return VK_FORMAT_UNDEFINED;
}

VkPrimitiveTopology topology(PrimitiveTopology t) {
  switch (t) {
    case PrimitiveTopology::TriangleList: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    case PrimitiveTopology::TriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    case PrimitiveTopology::LineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case PrimitiveTopology::LineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case PrimitiveTopology::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
  }
  return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
}

VkPipelineColorBlendAttachmentState blend_state(BlendMode mode) {
  VkPipelineColorBlendAttachmentState state{};
  state.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                         VK_COLOR_COMPONENT_A_BIT;
  if (mode == BlendMode::Replace) return state;
  state.blendEnable = VK_TRUE;
  state.colorBlendOp = state.alphaBlendOp = VK_BLEND_OP_ADD;
  state.srcColorBlendFactor = mode == BlendMode::Alpha      ? VK_BLEND_FACTOR_SRC_ALPHA
                              : mode == BlendMode::Multiply ? VK_BLEND_FACTOR_DST_COLOR
                                                            : VK_BLEND_FACTOR_ONE;
  state.dstColorBlendFactor = mode == BlendMode::Additive ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  state.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
  state.dstAlphaBlendFactor = mode == BlendMode::Additive ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  return state;
}

}  // namespace

std::expected<void, PipelineError> Pipeline::make_layout(const PipelineLayoutDescriptor& descriptor) {
  group_layouts_ = descriptor.bind_group_layouts;
  std::vector<VkDescriptorSetLayout> sets;
  for (const auto& layout : group_layouts_) sets.push_back(layout->handle());
  VkPushConstantRange range{};
  auto info = vk_info<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  info.setLayoutCount = static_cast<std::uint32_t>(sets.size());
  info.pSetLayouts = sets.data();
  if (descriptor.push_constants) {
    range = {vk_stages(descriptor.push_constants->stages), 0, descriptor.push_constants->size};
    push_constant_stages_ = range.stageFlags;
    info.pushConstantRangeCount = 1;
    info.pPushConstantRanges = &range;
  }
  if (VkResult r = vkCreatePipelineLayout(device_->device(), &info, nullptr, &layout_); r != VK_SUCCESS)
    return std::unexpected(PipelineError{fmt::format("vkCreatePipelineLayout failed: {}", result_name(r))});
  return {};
}

std::expected<std::shared_ptr<Pipeline>, PipelineError> Pipeline::create_compute(
    RenderDevice& device, const ComputePipelineDescriptor& descriptor, VkPipelineCache cache) {
  auto words = find_shader(descriptor.shader);
  if (!words) return std::unexpected(PipelineError{words.error().message()});
  std::shared_ptr<Pipeline> self(new Pipeline());
  self->device_ = device.shared_from_this();
  self->bind_point_ = VK_PIPELINE_BIND_POINT_COMPUTE;
  if (auto made = self->make_layout(descriptor.layout); !made) return std::unexpected(made.error());
  ShaderModule module(device.device(), *words);
  if (module.result() != VK_SUCCESS)
    return std::unexpected(vulkan_error(descriptor.label, "vkCreateShaderModule", module.result()));
  auto info = vk_info<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
  info.stage = vk_info<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
  info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  info.stage.module = module.handle();
  info.stage.pName = descriptor.shader.entry.c_str();
  const Specialization constants(descriptor.shader);
  info.stage.pSpecializationInfo = constants.info();
  info.layout = self->layout_;
  if (VkResult r = vkCreateComputePipelines(device.device(), cache, 1, &info, nullptr, &self->pipeline_);
      r != VK_SUCCESS)
    return std::unexpected(vulkan_error(descriptor.label, "vkCreateComputePipelines", r));
  device.set_label(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(self->pipeline_), descriptor.label);
  return self;
}

std::expected<std::shared_ptr<Pipeline>, PipelineError> Pipeline::create_render(
    RenderDevice& device, const RenderPipelineDescriptor& d, VkPipelineCache cache) {
  auto vertex_words = find_shader(d.vertex);
  if (!vertex_words) return std::unexpected(PipelineError{vertex_words.error().message()});
  std::optional<std::span<const std::uint32_t>> fragment_words;
  if (d.fragment) {
    auto found = find_shader(*d.fragment);
    if (!found) return std::unexpected(PipelineError{found.error().message()});
    fragment_words = *found;
  }
  std::shared_ptr<Pipeline> self(new Pipeline());
  self->device_ = device.shared_from_this();
  self->bind_point_ = VK_PIPELINE_BIND_POINT_GRAPHICS;
  if (auto made = self->make_layout(d.layout); !made) return std::unexpected(made.error());

  ShaderModule vertex_module(device.device(), *vertex_words);
  if (vertex_module.result() != VK_SUCCESS)
    return std::unexpected(vulkan_error(d.label, "vkCreateShaderModule", vertex_module.result()));
  std::optional<ShaderModule> fragment_module;
  std::vector<VkPipelineShaderStageCreateInfo> stages(1, vk_info<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO));
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vertex_module.handle();
  stages[0].pName = d.vertex.entry.c_str();
  const Specialization vertex_constants(d.vertex);
  stages[0].pSpecializationInfo = vertex_constants.info();
  std::optional<Specialization> fragment_constants;
  if (fragment_words) {
    fragment_module.emplace(device.device(), *fragment_words);
    if (fragment_module->result() != VK_SUCCESS)
      return std::unexpected(vulkan_error(d.label, "vkCreateShaderModule", fragment_module->result()));
    auto stage = vk_info<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    stage.stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stage.module = fragment_module->handle();
    stage.pName = d.fragment->entry.c_str();
    fragment_constants.emplace(*d.fragment);
    stage.pSpecializationInfo = fragment_constants->info();
    stages.push_back(stage);
  }

  std::vector<VkVertexInputBindingDescription> bindings;
  std::vector<VkVertexInputAttributeDescription> attributes;
  for (std::uint32_t slot = 0; slot < d.vertex_buffers.size(); ++slot) {
    const VertexBufferLayout& buffer = d.vertex_buffers[slot];
    bindings.push_back({slot, buffer.array_stride,
                        buffer.step_mode == VertexStepMode::Instance ? VK_VERTEX_INPUT_RATE_INSTANCE
                                                                     : VK_VERTEX_INPUT_RATE_VERTEX});
    for (const VertexAttribute& a : buffer.attributes)
      attributes.push_back({a.shader_location, slot, vertex_format(a.format), a.offset});
  }
  auto vertex_input = vk_info<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
  vertex_input.vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size());
  vertex_input.pVertexBindingDescriptions = bindings.data();
  vertex_input.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
  vertex_input.pVertexAttributeDescriptions = attributes.data();

  auto assembly = vk_info<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
  assembly.topology = topology(d.primitive.topology);
  auto viewport = vk_info<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  auto raster = vk_info<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  raster.cullMode = d.primitive.cull_mode == CullMode::None    ? VK_CULL_MODE_NONE
                    : d.primitive.cull_mode == CullMode::Front ? VK_CULL_MODE_FRONT_BIT
                                                               : VK_CULL_MODE_BACK_BIT;
  raster.frontFace = d.primitive.front_face_clockwise ? VK_FRONT_FACE_CLOCKWISE : VK_FRONT_FACE_COUNTER_CLOCKWISE;
  raster.lineWidth = 1.0f;
  if (d.depth_stencil && d.depth_stencil->depth_bias != 0.0f) {
    raster.depthBiasEnable = VK_TRUE;
    raster.depthBiasConstantFactor = d.depth_stencil->depth_bias;
  }
  auto multisample = vk_info<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  auto depth = vk_info<VkPipelineDepthStencilStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
  if (d.depth_stencil) {
    depth.depthTestEnable = VK_TRUE;
    depth.depthWriteEnable = d.depth_stencil->depth_write_enabled ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = vk_compare(d.depth_stencil->depth_compare);
  }
  std::vector<VkPipelineColorBlendAttachmentState> blends;
  std::vector<VkFormat> color_formats;
  for (const ColorTargetState& target : d.targets) {
    blends.push_back(blend_state(target.blend));
    color_formats.push_back(vk_format(target.format));
  }
  auto blend = vk_info<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
  blend.attachmentCount = static_cast<std::uint32_t>(blends.size());
  blend.pAttachments = blends.data();
  const VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  auto dynamic = vk_info<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
  dynamic.dynamicStateCount = 2;
  dynamic.pDynamicStates = dynamic_states;

  auto rendering = vk_info<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
  rendering.colorAttachmentCount = static_cast<std::uint32_t>(color_formats.size());
  rendering.pColorAttachmentFormats = color_formats.data();
  if (d.depth_stencil) rendering.depthAttachmentFormat = vk_format(d.depth_stencil->format);

  auto info = vk_info<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
  info.pNext = &rendering;
  info.stageCount = static_cast<std::uint32_t>(stages.size());
  info.pStages = stages.data();
  info.pVertexInputState = &vertex_input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = &depth;
  info.pColorBlendState = &blend;
  info.pDynamicState = &dynamic;
  info.layout = self->layout_;
  if (VkResult r = vkCreateGraphicsPipelines(device.device(), cache, 1, &info, nullptr, &self->pipeline_);
      r != VK_SUCCESS)
    return std::unexpected(vulkan_error(d.label, "vkCreateGraphicsPipelines", r));
  device.set_label(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(self->pipeline_), d.label);
  return self;
}

Pipeline::~Pipeline() {
  vkDestroyPipeline(device_->device(), pipeline_, nullptr);
  vkDestroyPipelineLayout(device_->device(), layout_, nullptr);
}

}  // namespace app_framework::render
