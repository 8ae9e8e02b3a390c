#include "app_framework/render/command_encoder.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app_framework/render/render_device.hpp"
#include "tarven_utils/fault.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

constexpr VkPipelineStageFlags2 transfer = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
constexpr Access transfer_read{transfer, VK_ACCESS_2_TRANSFER_READ_BIT, false};
constexpr Access transfer_write{transfer, VK_ACCESS_2_TRANSFER_WRITE_BIT, true};

void require_copy_usage(const Buffer& buffer, bool source) {
  const std::uint32_t allowed = source ? BufferUsage::CopySrc | BufferUsage::MapWrite : BufferUsage::CopyDst | BufferUsage::MapRead;
  if (!(buffer.usage() & allowed))
    tarven_utils::fault(fmt::format("Buffer \"{}\" was not made to be copied {}", buffer.label(), source ? "from" : "into"));
}

void require_copy_usage(const Texture& texture, bool source) {
  if (!(texture.descriptor().usage & (source ? TextureUsage::CopySrc : TextureUsage::CopyDst)))
    tarven_utils::fault(fmt::format("Texture \"{}\" was not made to be copied {}", texture.descriptor().label,
                                    source ? "from" : "into"));
}

VkPipelineStageFlags2 shader_stages(std::uint32_t visibility, bool compute) {
  if (compute) return VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
  VkPipelineStageFlags2 stages = VK_PIPELINE_STAGE_2_NONE;
  if (visibility & ShaderStages::Vertex) stages |= VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT;
  if (visibility & ShaderStages::Fragment) stages |= VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
  return stages;
}

}  // namespace

CommandEncoder::CommandEncoder(RenderDevice& device, std::string label) : device_(device.shared_from_this()) {
  buffer_.handle = device.allocate_command_buffer();
  device.set_label(VK_OBJECT_TYPE_COMMAND_BUFFER, reinterpret_cast<std::uint64_t>(buffer_.handle), label);
  auto begin = vk_info<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vk_check(vkBeginCommandBuffer(buffer_.handle, &begin), "vkBeginCommandBuffer");
}

CommandEncoder::~CommandEncoder() {
  if (buffer_.handle) device_->free_command_buffer(buffer_.handle);
}

CommandBuffer CommandEncoder::finish() {
  if (!buffer_.handle) tarven_utils::fault("The command encoder was already finished");
  if (open_debug_groups_ > 0)
    tarven_utils::fault(fmt::format("The command encoder was finished with {} debug groups open", open_debug_groups_));
  vk_check(vkEndCommandBuffer(buffer_.handle), "vkEndCommandBuffer");
  CommandBuffer done = std::move(buffer_);
  buffer_ = {};
  return done;
}

void CommandEncoder::push_debug_group(std::string_view label) {
  device_->begin_label(buffer_.handle, label);
  ++open_debug_groups_;
}

void CommandEncoder::pop_debug_group() {
  if (open_debug_groups_ == 0) tarven_utils::fault("pop_debug_group without an open debug group");
  device_->end_label(buffer_.handle);
  --open_debug_groups_;
}

void CommandEncoder::use_buffer(const std::shared_ptr<Buffer>& buffer, const Access& access) {
  keep(buffer);
  BarrierScopes scopes;
  if (!next_use(buffer->state, access, VK_IMAGE_LAYOUT_UNDEFINED, scopes)) return;
  auto barrier = vk_info<VkBufferMemoryBarrier2>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2);
  barrier.srcStageMask = scopes.src_stage;
  barrier.srcAccessMask = scopes.src_access;
  barrier.dstStageMask = scopes.dst_stage;
  barrier.dstAccessMask = scopes.dst_access;
  barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.buffer = buffer->handle();
  barrier.offset = 0;
  barrier.size = VK_WHOLE_SIZE;
  buffer_barriers_.push_back(barrier);
}

void CommandEncoder::use_texture(const std::shared_ptr<Texture>& texture, std::uint32_t base_mip, std::uint32_t mips,
                                 std::uint32_t base_layer, std::uint32_t layers, VkImageLayout layout,
                                 const Access& access) {
  keep(texture);
  for (std::uint32_t mip = base_mip; mip < base_mip + mips; ++mip)
    for (std::uint32_t layer = base_layer; layer < base_layer + layers; ++layer) {
      BarrierScopes scopes;
      if (!next_use(texture->state(mip, layer), access, layout, scopes)) continue;
      auto barrier = vk_info<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
      barrier.srcStageMask = scopes.src_stage;
      barrier.srcAccessMask = scopes.src_access;
      barrier.dstStageMask = scopes.dst_stage;
      barrier.dstAccessMask = scopes.dst_access;
      barrier.oldLayout = scopes.old_layout;
      barrier.newLayout = scopes.new_layout;
      barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
      barrier.image = texture->handle();
      barrier.subresourceRange = {texture->aspect(), mip, 1, layer, 1};
      image_barriers_.push_back(barrier);
    }
}

void CommandEncoder::use_view(const std::shared_ptr<TextureView>& view, VkImageLayout layout, const Access& access) {
  keep(view);
  use_texture(view->texture_ptr(), view->base_mip(), view->mip_count(), view->base_layer(), view->layer_count(),
              layout, access);
}

void CommandEncoder::use_bind_group(const std::shared_ptr<BindGroup>& group, bool compute) {
  keep(group);
  for (const BindGroupEntry& entry : group->entries()) {
    const BindGroupLayoutEntry& slot = *group->layout().entry(entry.binding);
    const VkPipelineStageFlags2 stages = shader_stages(slot.visibility, compute);
    if (stages == VK_PIPELINE_STAGE_2_NONE) continue;
    if (std::holds_alternative<UniformBufferBinding>(slot.type)) {
      use_buffer(std::get<BufferBinding>(entry.resource).buffer, {stages, VK_ACCESS_2_UNIFORM_READ_BIT, false});
    } else if (const auto* storage = std::get_if<StorageBufferBinding>(&slot.type)) {
      const Access access = storage->read_only
                                ? Access{stages, VK_ACCESS_2_SHADER_STORAGE_READ_BIT, false}
                                : Access{stages, VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT, true};
      use_buffer(std::get<BufferBinding>(entry.resource).buffer, access);
    } else if (std::holds_alternative<SampledTextureBinding>(slot.type)) {
      use_view(std::get<std::shared_ptr<TextureView>>(entry.resource), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
               {stages, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT, false});
    } else if (const auto* image = std::get_if<StorageTextureBinding>(&slot.type)) {
      const Access access = image->read_only
                                ? Access{stages, VK_ACCESS_2_SHADER_STORAGE_READ_BIT, false}
                                : Access{stages, VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT, true};
      use_view(std::get<std::shared_ptr<TextureView>>(entry.resource), VK_IMAGE_LAYOUT_GENERAL, access);
    } else {
      keep(std::get<std::shared_ptr<Sampler>>(entry.resource));
    }
  }
}

void CommandEncoder::flush_barriers() {
  if (buffer_barriers_.empty() && image_barriers_.empty()) return;
  auto info = vk_info<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  info.bufferMemoryBarrierCount = static_cast<std::uint32_t>(buffer_barriers_.size());
  info.pBufferMemoryBarriers = buffer_barriers_.data();
  info.imageMemoryBarrierCount = static_cast<std::uint32_t>(image_barriers_.size());
  info.pImageMemoryBarriers = image_barriers_.data();
  vkCmdPipelineBarrier2(buffer_.handle, &info);
  buffer_barriers_.clear();
  image_barriers_.clear();
}

void CommandEncoder::copy_buffer_to_buffer(const std::shared_ptr<Buffer>& source, std::uint64_t source_offset,
                                           const std::shared_ptr<Buffer>& destination,
                                           std::uint64_t destination_offset, std::uint64_t size) {
  require_copy_usage(*source, true);
  require_copy_usage(*destination, false);
  const auto fits = [&](const Buffer& b, std::uint64_t offset) { return offset <= b.size() && size <= b.size() - offset; };
  if (size == 0 || !fits(*source, source_offset) || !fits(*destination, destination_offset))
    tarven_utils::fault(fmt::format("Copy of {} bytes from \"{}\"+{} to \"{}\"+{} reaches past a buffer", size,
                                    source->label(), source_offset, destination->label(), destination_offset));
  use_buffer(source, transfer_read);
  use_buffer(destination, transfer_write);
  flush_barriers();
  const VkBufferCopy region{source_offset, destination_offset, size};
  vkCmdCopyBuffer(buffer_.handle, source->handle(), destination->handle(), 1, &region);
}

void CommandEncoder::check_texture_copy(const TextureCopy& copy, const Extent3d& size) const {
  const Texture& t = *copy.texture;
  const bool inside = copy.mip_level < t.mips() && copy.x + size.width <= t.width(copy.mip_level) &&
                      copy.y + size.height <= t.height(copy.mip_level) &&
                      copy.base_layer + size.depth_or_array_layers <= t.layers() && size.width != 0 &&
                      size.height != 0 && size.depth_or_array_layers != 0;
  // A block-compressed region starts on a block and covers whole blocks, or reaches the level's edge.
  const TexelBlock block = texel_block(t.descriptor().format);
  const bool on_blocks = inside && copy.x % block.width == 0 && copy.y % block.height == 0 &&
                         (size.width % block.width == 0 || copy.x + size.width == t.width(copy.mip_level)) &&
                         (size.height % block.height == 0 || copy.y + size.height == t.height(copy.mip_level));
  if (!on_blocks)
    tarven_utils::fault(fmt::format("Copy of {}x{}x{} at ({}, {}) layer {} mip {} does not fit texture \"{}\"",
                                    size.width, size.height, size.depth_or_array_layers, copy.x, copy.y,
                                    copy.base_layer, copy.mip_level, t.descriptor().label));
}

namespace {

std::uint64_t whole_blocks(std::uint64_t texels, std::uint32_t block) { return (texels + block - 1) / block; }

/// Texel rows between the images of a buffer copy: as given, else the copy's height in whole blocks.
std::uint64_t rows_per_image(const BufferCopy& copy, const Extent3d& size, const TexelBlock& block) {
  return copy.rows_per_image ? copy.rows_per_image : whole_blocks(size.height, block.height) * block.height;
}

}  // namespace

void CommandEncoder::check_buffer_copy(const BufferCopy& copy, TextureFormat format, const Extent3d& size) const {
  const TexelBlock block = texel_block(format);
  const std::uint64_t rows = rows_per_image(copy, size, block);
  const std::uint64_t row_bytes = bytes_per_block_row(format, size.width);
  const std::uint64_t block_rows = whole_blocks(size.height, block.height);
  const std::uint64_t needed =
      copy.bytes_per_row * (rows / block.height * (size.depth_or_array_layers - 1) + block_rows - 1) + row_bytes;
  if (copy.bytes_per_row % block.bytes != 0 || copy.bytes_per_row < row_bytes || rows < size.height ||
      rows % block.height != 0 || copy.offset % block.bytes != 0 || copy.offset > copy.buffer->size() ||
      needed > copy.buffer->size() - copy.offset)
    tarven_utils::fault(fmt::format("Buffer \"{}\" cannot hold a {}x{}x{} copy at offset {} with {} bytes a row",
                                    copy.buffer->label(), size.width, size.height, size.depth_or_array_layers,
                                    copy.offset, copy.bytes_per_row));
}

namespace {

VkBufferImageCopy image_region(const BufferCopy& b, const TextureCopy& t, const Extent3d& size) {
  const TexelBlock block = texel_block(t.texture->descriptor().format);
  VkBufferImageCopy region{};
  region.bufferOffset = b.offset;
  region.bufferRowLength = b.bytes_per_row / block.bytes * block.width;
  region.bufferImageHeight = static_cast<std::uint32_t>(rows_per_image(b, size, block));
  region.imageSubresource = {t.texture->aspect(), t.mip_level, t.base_layer, size.depth_or_array_layers};
  region.imageOffset = {static_cast<std::int32_t>(t.x), static_cast<std::int32_t>(t.y), 0};
  region.imageExtent = {size.width, size.height, 1};
  return region;
}

}  // namespace

void CommandEncoder::copy_buffer_to_texture(const BufferCopy& source, const TextureCopy& destination, Extent3d size) {
  require_copy_usage(*source.buffer, true);
  require_copy_usage(*destination.texture, false);
  check_texture_copy(destination, size);
  check_buffer_copy(source, destination.texture->descriptor().format, size);
  use_buffer(source.buffer, transfer_read);
  use_texture(destination.texture, destination.mip_level, 1, destination.base_layer, size.depth_or_array_layers,
              VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, transfer_write);
  flush_barriers();
  const VkBufferImageCopy region = image_region(source, destination, size);
  vkCmdCopyBufferToImage(buffer_.handle, source.buffer->handle(), destination.texture->handle(),
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

void CommandEncoder::copy_texture_to_buffer(const TextureCopy& source, const BufferCopy& destination, Extent3d size) {
  require_copy_usage(*source.texture, true);
  require_copy_usage(*destination.buffer, false);
  check_texture_copy(source, size);
  check_buffer_copy(destination, source.texture->descriptor().format, size);
  use_texture(source.texture, source.mip_level, 1, source.base_layer, size.depth_or_array_layers,
              VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, transfer_read);
  use_buffer(destination.buffer, transfer_write);
  flush_barriers();
  const VkBufferImageCopy region = image_region(destination, source, size);
  vkCmdCopyImageToBuffer(buffer_.handle, source.texture->handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         destination.buffer->handle(), 1, &region);
}

void CommandEncoder::copy_texture_to_texture(const TextureCopy& source, const TextureCopy& destination,
                                             Extent3d size) {
  require_copy_usage(*source.texture, true);
  require_copy_usage(*destination.texture, false);
  check_texture_copy(source, size);
  check_texture_copy(destination, size);
  if (source.texture->descriptor().format != destination.texture->descriptor().format)
    tarven_utils::fault("A texture copy needs the same format on both sides");
  use_texture(source.texture, source.mip_level, 1, source.base_layer, size.depth_or_array_layers,
              VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, transfer_read);
  use_texture(destination.texture, destination.mip_level, 1, destination.base_layer, size.depth_or_array_layers,
              VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, transfer_write);
  flush_barriers();
  VkImageCopy region{};
  region.srcSubresource = {source.texture->aspect(), source.mip_level, source.base_layer, size.depth_or_array_layers};
  region.srcOffset = {static_cast<std::int32_t>(source.x), static_cast<std::int32_t>(source.y), 0};
  region.dstSubresource = {destination.texture->aspect(), destination.mip_level, destination.base_layer,
                           size.depth_or_array_layers};
  region.dstOffset = {static_cast<std::int32_t>(destination.x), static_cast<std::int32_t>(destination.y), 0};
  region.extent = {size.width, size.height, 1};
  vkCmdCopyImage(buffer_.handle, source.texture->handle(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 destination.texture->handle(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

void CommandEncoder::clear_buffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint64_t size) {
  require_copy_usage(*buffer, false);
  if (size == 0 || size % 4 != 0 || offset % 4 != 0 || offset > buffer->size() || size > buffer->size() - offset)
    tarven_utils::fault(fmt::format("Clear of {} bytes at {} does not fit buffer \"{}\" in whole words", size, offset,
                                    buffer->label()));
  use_buffer(buffer, transfer_write);
  flush_barriers();
  vkCmdFillBuffer(buffer_.handle, buffer->handle(), offset, size, 0);
}

void CommandEncoder::prepare_host_read(const std::shared_ptr<Buffer>& buffer) {
  use_buffer(buffer, {VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT, false});
  flush_barriers();
}

// ---- compute passes ----

ComputePass CommandEncoder::begin_compute_pass() { return ComputePass(*this); }

void ComputePass::set_pipeline(const std::shared_ptr<Pipeline>& pipeline) {
  if (pipeline->bind_point() != VK_PIPELINE_BIND_POINT_COMPUTE)
    tarven_utils::fault("A compute pass needs a compute pipeline");
  encoder_.keep(pipeline);
  pipeline_ = pipeline;
  vkCmdBindPipeline(encoder_.handle(), VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->handle());
}

void ComputePass::set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group,
                                 std::vector<std::uint32_t> dynamic_offsets) {
  if (dynamic_offsets.size() != group->layout().dynamic_offset_count())
    tarven_utils::fault(fmt::format("Bind group {} needs {} dynamic offsets, got {}", index,
                                    group->layout().dynamic_offset_count(), dynamic_offsets.size()));
  if (groups_.size() <= index) groups_.resize(index + 1);
  groups_[index] = {group, std::move(dynamic_offsets)};
}

void ComputePass::set_push_constants(std::uint32_t offset, std::span<const std::byte> data) {
  if (!pipeline_) tarven_utils::fault("Push constants need a pipeline first");
  vkCmdPushConstants(encoder_.handle(), pipeline_->layout(), pipeline_->push_constant_stages(), offset,
                     static_cast<std::uint32_t>(data.size()), data.data());
}

void ComputePass::prepare_dispatch() {
  if (!pipeline_) tarven_utils::fault("A dispatch needs a pipeline");
  for (const BoundGroup& bound : groups_)
    if (bound.group) encoder_.use_bind_group(bound.group, true);
  encoder_.flush_barriers();
  for (std::uint32_t index = 0; index < groups_.size(); ++index) {
    const BoundGroup& bound = groups_[index];
    if (!bound.group) continue;
    const VkDescriptorSet set = bound.group->handle();
    vkCmdBindDescriptorSets(encoder_.handle(), VK_PIPELINE_BIND_POINT_COMPUTE, pipeline_->layout(), index, 1, &set,
                            static_cast<std::uint32_t>(bound.dynamic_offsets.size()), bound.dynamic_offsets.data());
  }
}

void ComputePass::dispatch_workgroups(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  prepare_dispatch();
  vkCmdDispatch(encoder_.handle(), x, y, z);
}

void ComputePass::dispatch_workgroups_indirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset) {
  if (!(arguments->usage() & BufferUsage::Indirect) || offset % 4 != 0 || offset > arguments->size() ||
      arguments->size() - offset < 12)
    tarven_utils::fault(fmt::format("Buffer \"{}\" holds no indirect dispatch arguments at {}", arguments->label(), offset));
  encoder_.use_buffer(arguments, {VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT, VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT, false});
  prepare_dispatch();
  vkCmdDispatchIndirect(encoder_.handle(), arguments->handle(), offset);
}

}  // namespace app_framework::render
