#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "app_framework/render/command_encoder.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

constexpr Access color_attachment{VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                                  VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, true};
constexpr Access depth_attachment{
    VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
    VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, true};
constexpr Access indirect_read{VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT, VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT, false};

}  // namespace

RenderPass CommandEncoder::begin_render_pass(RenderPassDescriptor descriptor) {
  return RenderPass(*this, std::move(descriptor));
}

RenderPass::RenderPass(CommandEncoder& encoder, RenderPassDescriptor descriptor)
    : encoder_(&encoder), descriptor_(std::move(descriptor)) {
  const bool any = !descriptor_.color_attachments.empty() || descriptor_.depth_stencil_attachment;
  if (!any) tarven_utils::fault(fmt::format("Render pass \"{}\" has no attachment", descriptor_.label));
  for (const ColorAttachment& a : descriptor_.color_attachments)
    if (!a.view || a.view->mip_count() != 1 || a.view->layer_count() != 1)
      tarven_utils::fault(fmt::format("Render pass \"{}\": an attachment is one mip of one layer", descriptor_.label));
}

RenderPass::RenderPass(RenderPass&& other) noexcept
    : encoder_(std::exchange(other.encoder_, nullptr)), descriptor_(std::move(other.descriptor_)),
      commands_(std::move(other.commands_)), uses_(std::move(other.uses_)), pipeline_(std::move(other.pipeline_)),
      ended_(other.ended_) {}

RenderPass::~RenderPass() {
  if (!encoder_ || ended_ || std::uncaught_exceptions() > 0) return;
  try {
    end();
  } catch (const tarven_utils::Fault& fault) {
    TARVEN_LOG_ERROR("app_framework::render", "Render pass \"{}\" could not end: {}", descriptor_.label, fault.message());
  }
}

void RenderPass::set_pipeline(const std::shared_ptr<Pipeline>& pipeline) {
  if (pipeline->bind_point() != VK_PIPELINE_BIND_POINT_GRAPHICS)
    tarven_utils::fault("A render pass needs a render pipeline");
  encoder_->keep(pipeline);
  pipeline_ = pipeline;
  commands_.push_back([p = pipeline->handle()](VkCommandBuffer cb) {
    vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, p);
  });
}

void RenderPass::set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group,
                                std::vector<std::uint32_t> dynamic_offsets) {
  if (!pipeline_) tarven_utils::fault("A bind group needs a pipeline first");
  if (dynamic_offsets.size() != group->layout().dynamic_offset_count())
    tarven_utils::fault(fmt::format("Bind group {} needs {} dynamic offsets, got {}", index,
                                    group->layout().dynamic_offset_count(), dynamic_offsets.size()));
  uses_.push_back([encoder = encoder_, group] { encoder->use_bind_group(group, false); });
  commands_.push_back([layout = pipeline_->layout(), index, set = group->handle(),
                       offsets = std::move(dynamic_offsets)](VkCommandBuffer cb) {
    vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, index, 1, &set,
                            static_cast<std::uint32_t>(offsets.size()), offsets.data());
  });
}

void RenderPass::set_push_constants(std::uint32_t offset, std::span<const std::byte> data) {
  if (!pipeline_) tarven_utils::fault("Push constants need a pipeline first");
  commands_.push_back([layout = pipeline_->layout(), stages = pipeline_->push_constant_stages(), offset,
                       bytes = std::vector<std::byte>(data.begin(), data.end())](VkCommandBuffer cb) {
    vkCmdPushConstants(cb, layout, stages, offset, static_cast<std::uint32_t>(bytes.size()), bytes.data());
  });
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer, std::uint64_t offset) {
  if (!(buffer->usage() & BufferUsage::Vertex) || offset >= buffer->size())
    tarven_utils::fault(fmt::format("Buffer \"{}\" is no vertex buffer at {}", buffer->label(), offset));
  uses_.push_back([encoder = encoder_, buffer] {
    encoder->use_buffer(buffer, {VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT, VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT, false});
  });
  commands_.push_back([slot, b = buffer->handle(), offset](VkCommandBuffer cb) {
    vkCmdBindVertexBuffers(cb, slot, 1, &b, &offset);
  });
}

void RenderPass::set_index_buffer(const std::shared_ptr<Buffer>& buffer, IndexFormat format, std::uint64_t offset) {
  if (!(buffer->usage() & BufferUsage::Index) || offset >= buffer->size())
    tarven_utils::fault(fmt::format("Buffer \"{}\" is no index buffer at {}", buffer->label(), offset));
  uses_.push_back([encoder = encoder_, buffer] {
    encoder->use_buffer(buffer, {VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, VK_ACCESS_2_INDEX_READ_BIT, false});
  });
  commands_.push_back([b = buffer->handle(), offset, format](VkCommandBuffer cb) {
    vkCmdBindIndexBuffer(cb, b, offset, format == IndexFormat::Uint16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
  });
}

void RenderPass::set_viewport(float x, float y, float width, float height, float min_depth, float max_depth) {
  // Flipped: clip +Y up lands on the top row.
  commands_.push_back([=](VkCommandBuffer cb) {
    const VkViewport viewport{x, y + height, width, -height, min_depth, max_depth};
    vkCmdSetViewport(cb, 0, 1, &viewport);
  });
}

void RenderPass::set_scissor_rect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  commands_.push_back([=](VkCommandBuffer cb) {
    const VkRect2D rect{{x, y}, {width, height}};
    vkCmdSetScissor(cb, 0, 1, &rect);
  });
}

void RenderPass::draw(std::uint32_t vertices, std::uint32_t instances, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
  if (!pipeline_) tarven_utils::fault("A draw needs a pipeline");
  commands_.push_back([=](VkCommandBuffer cb) { vkCmdDraw(cb, vertices, instances, first_vertex, first_instance); });
}

void RenderPass::draw_indexed(std::uint32_t indices, std::uint32_t instances, std::uint32_t first_index,
                              std::int32_t base_vertex, std::uint32_t first_instance) {
  if (!pipeline_) tarven_utils::fault("A draw needs a pipeline");
  commands_.push_back([=](VkCommandBuffer cb) {
    vkCmdDrawIndexed(cb, indices, instances, first_index, base_vertex, first_instance);
  });
}

void RenderPass::draw_indirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset) {
  if (!pipeline_ || !(arguments->usage() & BufferUsage::Indirect) || arguments->size() < offset + 16)
    tarven_utils::fault(fmt::format("Buffer \"{}\" holds no draw arguments at {}", arguments->label(), offset));
  uses_.push_back([encoder = encoder_, arguments] { encoder->use_buffer(arguments, indirect_read); });
  commands_.push_back([b = arguments->handle(), offset](VkCommandBuffer cb) { vkCmdDrawIndirect(cb, b, offset, 1, 0); });
}

void RenderPass::draw_indexed_indirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset) {
  if (!pipeline_ || !(arguments->usage() & BufferUsage::Indirect) || arguments->size() < offset + 20)
    tarven_utils::fault(fmt::format("Buffer \"{}\" holds no indexed draw arguments at {}", arguments->label(), offset));
  uses_.push_back([encoder = encoder_, arguments] { encoder->use_buffer(arguments, indirect_read); });
  commands_.push_back([b = arguments->handle(), offset](VkCommandBuffer cb) {
    vkCmdDrawIndexedIndirect(cb, b, offset, 1, 0);
  });
}

void RenderPass::end() {
  if (ended_) tarven_utils::fault(fmt::format("Render pass \"{}\" has already ended", descriptor_.label));
  ended_ = true;
  CommandEncoder& encoder = *encoder_;
  for (auto& use : uses_) use();
  std::uint32_t width = std::numeric_limits<std::uint32_t>::max(), height = width;
  std::vector<VkRenderingAttachmentInfo> colors;
  for (const ColorAttachment& a : descriptor_.color_attachments) {
    encoder.use_view(a.view, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, color_attachment);
    width = std::min(width, a.view->width());
    height = std::min(height, a.view->height());
    auto info = vk_info<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    info.imageView = a.view->handle();
    info.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    info.loadOp = a.clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    info.storeOp = a.store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
    if (a.clear)
      info.clearValue.color = {{static_cast<float>(a.clear->r), static_cast<float>(a.clear->g),
                                static_cast<float>(a.clear->b), static_cast<float>(a.clear->a)}};
    colors.push_back(info);
  }
  auto depth = vk_info<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
  if (const auto& d = descriptor_.depth_stencil_attachment) {
    encoder.use_view(d->view, VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL, depth_attachment);
    width = std::min(width, d->view->width());
    height = std::min(height, d->view->height());
    depth.imageView = d->view->handle();
    depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
    depth.loadOp = d->clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    depth.storeOp = d->store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
    depth.clearValue.depthStencil = {d->clear.value_or(1.0f), 0};
  }
  encoder.flush_barriers();

  auto info = vk_info<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
  info.renderArea = {{0, 0}, {width, height}};
  info.layerCount = 1;
  info.colorAttachmentCount = static_cast<std::uint32_t>(colors.size());
  info.pColorAttachments = colors.data();
  if (descriptor_.depth_stencil_attachment) info.pDepthAttachment = &depth;
  VkCommandBuffer cb = encoder.handle();
  vkCmdBeginRendering(cb, &info);
  // The whole area, flipped so that clip +Y up lands on the top row.
  const VkViewport viewport{0, static_cast<float>(height), static_cast<float>(width), -static_cast<float>(height), 0, 1};
  const VkRect2D scissor{{0, 0}, {width, height}};
  vkCmdSetViewport(cb, 0, 1, &viewport);
  vkCmdSetScissor(cb, 0, 1, &scissor);
  for (auto& command : commands_) command(cb);
  vkCmdEndRendering(cb);
}

}  // namespace app_framework::render
