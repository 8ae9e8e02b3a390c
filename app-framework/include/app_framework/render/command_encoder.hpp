#pragma once

// Records GPU work: copies, buffer clears, compute passes and render passes. The encoder
// places every barrier: it knows how each command uses each buffer and each mip and
// layer of each texture, compares with the state tracked on the resource, and puts the
// barrier (and layout change) that the use needs right before it. The tracked state
// follows recording order, so command buffers are submitted in the order they were
// finished. A render pass records its commands and emits them, after the barriers for
// everything it touches, when it ends.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/texture.hpp"

namespace app_framework::render {

class RenderDevice;

/// Finished commands with what they use, ready for RenderDevice::submit.
class CommandBuffer {
public:
  CommandBuffer() = default;
  CommandBuffer(CommandBuffer&&) = default;
  CommandBuffer& operator=(CommandBuffer&&) = default;
  VkCommandBuffer handle = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<const void>> keep_alive;
};

struct TextureCopy {
  std::shared_ptr<Texture> texture;
  std::uint32_t mip_level = 0;
  std::uint32_t x = 0, y = 0;
  std::uint32_t base_layer = 0;
};
struct BufferCopy {
  std::shared_ptr<Buffer> buffer;
  std::uint64_t offset = 0;
  std::uint32_t bytes_per_row = 0;   ///< a multiple of the texel (or block) size
  std::uint32_t rows_per_image = 0;  ///< texel rows; 0: the copy's height (in whole blocks)
};

class CommandEncoder;

/// A bind group set on a compute pass, used by its next dispatches.
struct BoundGroup {
  std::shared_ptr<BindGroup> group;
  std::vector<std::uint32_t> dynamic_offsets;
};

class ComputePass {
public:
  void set_pipeline(const std::shared_ptr<Pipeline>& pipeline);
  void set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group,
                      std::vector<std::uint32_t> dynamic_offsets = {});
  void set_push_constants(std::uint32_t offset, std::span<const std::byte> data);
  void dispatch_workgroups(std::uint32_t x, std::uint32_t y = 1, std::uint32_t z = 1);
  /// Three uint32 (x, y, z) at `offset` in `arguments`, which needs Indirect usage.
  void dispatch_workgroups_indirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset);

private:
  friend class CommandEncoder;
  explicit ComputePass(CommandEncoder& encoder) : encoder_(encoder) {}
  void prepare_dispatch();
  CommandEncoder& encoder_;
  std::shared_ptr<Pipeline> pipeline_;
  std::vector<BoundGroup> groups_;
};

struct ClearRgba {
  double r = 0, g = 0, b = 0, a = 0;
};
struct ColorAttachment {
  std::shared_ptr<TextureView> view;
  std::optional<ClearRgba> clear = std::nullopt;  ///< unset: keep what is there
  bool store = true;
};
struct DepthAttachment {
  std::shared_ptr<TextureView> view;
  std::optional<float> clear = std::nullopt;
  bool store = true;
};
struct RenderPassDescriptor {
  std::string label;
  std::vector<ColorAttachment> color_attachments;
  std::optional<DepthAttachment> depth_stencil_attachment = std::nullopt;
};

enum class IndexFormat { Uint16, Uint32 };

class RenderPass {
public:
  RenderPass(RenderPass&& other) noexcept;
  RenderPass& operator=(RenderPass&&) = delete;
  /// Ends the pass if `end` was not called.
  ~RenderPass();
  void set_pipeline(const std::shared_ptr<Pipeline>& pipeline);
  void set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group,
                      std::vector<std::uint32_t> dynamic_offsets = {});
  void set_push_constants(std::uint32_t offset, std::span<const std::byte> data);
  void set_vertex_buffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer, std::uint64_t offset = 0);
  void set_index_buffer(const std::shared_ptr<Buffer>& buffer, IndexFormat format, std::uint64_t offset = 0);
  /// In pixels from the top-left corner (the whole attachment until set).
  void set_viewport(float x, float y, float width, float height, float min_depth = 0, float max_depth = 1);
  void set_scissor_rect(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
  void draw(std::uint32_t vertices, std::uint32_t instances = 1, std::uint32_t first_vertex = 0,
            std::uint32_t first_instance = 0);
  void draw_indexed(std::uint32_t indices, std::uint32_t instances = 1, std::uint32_t first_index = 0,
                    std::int32_t base_vertex = 0, std::uint32_t first_instance = 0);
  void draw_indirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset);
  void draw_indexed_indirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset);
  /// Places the barriers for everything the pass touches, then emits it.
  void end();

private:
  friend class CommandEncoder;
  RenderPass(CommandEncoder& encoder, RenderPassDescriptor descriptor);
  CommandEncoder* encoder_;
  RenderPassDescriptor descriptor_;
  std::vector<std::function<void(VkCommandBuffer)>> commands_;
  std::vector<std::function<void()>> uses_;
  std::shared_ptr<Pipeline> pipeline_;
  bool ended_ = false;
};

class CommandEncoder {
public:
  explicit CommandEncoder(RenderDevice& device, std::string label = {});
  ~CommandEncoder();
  CommandEncoder(const CommandEncoder&) = delete;
  CommandEncoder& operator=(const CommandEncoder&) = delete;

  ComputePass begin_compute_pass();
  RenderPass begin_render_pass(RenderPassDescriptor descriptor);

  /// Faults on ranges outside either buffer.
  void copy_buffer_to_buffer(const std::shared_ptr<Buffer>& source, std::uint64_t source_offset,
                             const std::shared_ptr<Buffer>& destination, std::uint64_t destination_offset,
                             std::uint64_t size);
  void copy_buffer_to_texture(const BufferCopy& source, const TextureCopy& destination, Extent3d size);
  void copy_texture_to_buffer(const TextureCopy& source, const BufferCopy& destination, Extent3d size);
  void copy_texture_to_texture(const TextureCopy& source, const TextureCopy& destination, Extent3d size);
  /// Zeroes `size` bytes (a multiple of 4) from `offset`.
  void clear_buffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint64_t size);
  /// Makes GPU writes to a MapRead buffer visible to the host once the work has finished.
  void prepare_host_read(const std::shared_ptr<Buffer>& buffer);

  /// Opens a labelled group of the commands that follow, for GPU debuggers (a debug-utils
  /// label when the device has them). Groups nest; passes inside a group end before it closes.
  void push_debug_group(std::string_view label);
  /// Closes the innermost open group; faults when none is open.
  void pop_debug_group();
  /// Groups pushed and not yet popped.
  std::uint32_t open_debug_groups() const { return open_debug_groups_; }

  /// Faults while a debug group is open.
  CommandBuffer finish();

  // Used by the passes.
  VkCommandBuffer handle() const { return buffer_.handle; }
  void keep(std::shared_ptr<const void> resource) { buffer_.keep_alive.push_back(std::move(resource)); }
  void use_buffer(const std::shared_ptr<Buffer>& buffer, const Access& access);
  void use_texture(const std::shared_ptr<Texture>& texture, std::uint32_t base_mip, std::uint32_t mips,
                   std::uint32_t base_layer, std::uint32_t layers, VkImageLayout layout, const Access& access);
  void use_view(const std::shared_ptr<TextureView>& view, VkImageLayout layout, const Access& access);
  /// Records every resource a bind group binds as used by `stages` (shader stage bits).
  void use_bind_group(const std::shared_ptr<BindGroup>& group, bool compute);
  void flush_barriers();

private:
  void check_texture_copy(const TextureCopy& copy, const Extent3d& size) const;
  void check_buffer_copy(const BufferCopy& copy, TextureFormat format, const Extent3d& size) const;
  std::shared_ptr<RenderDevice> device_;
  CommandBuffer buffer_;
  std::vector<VkBufferMemoryBarrier2> buffer_barriers_;
  std::vector<VkImageMemoryBarrier2> image_barriers_;
  std::uint32_t open_debug_groups_ = 0;
};

}  // namespace app_framework::render
