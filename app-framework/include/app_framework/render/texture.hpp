#pragma once

// 2-D textures (with array layers, cube-compatible when the layers come in sixes of
// square faces, and mips) with their own memory allocation, and views of them.

#include <cstdint>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/render/resource_state.hpp"
#include "app_framework/render/texture_descriptor.hpp"

namespace app_framework::render {

class RenderDevice;

VkFormat vk_format(TextureFormat format);

class Texture {
public:
  /// Faults on an empty size, no usage, too many mips or a format the device cannot use so.
  static std::shared_ptr<Texture> create(RenderDevice& device, const TextureDescriptor& descriptor);
  /// A texture over an image owned elsewhere (a swapchain's), which it never destroys.
  static std::shared_ptr<Texture> wrap(RenderDevice& device, VkImage image, const TextureDescriptor& descriptor);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  VkImage handle() const { return image_; }
  const TextureDescriptor& descriptor() const { return descriptor_; }
  std::uint32_t width(std::uint32_t mip = 0) const { return std::max(1u, descriptor_.size.width >> mip); }
  std::uint32_t height(std::uint32_t mip = 0) const { return std::max(1u, descriptor_.size.height >> mip); }
  std::uint32_t layers() const { return descriptor_.size.depth_or_array_layers; }
  std::uint32_t mips() const { return descriptor_.mip_level_count; }
  VkImageAspectFlags aspect() const;

  /// Tracked by CommandEncoder per mip and layer (index mip * layers + layer).
  ResourceState& state(std::uint32_t mip, std::uint32_t layer) { return states_[mip * layers() + layer]; }

private:
  Texture() = default;
  friend class TextureView;
  std::shared_ptr<RenderDevice> device_;
  VkImage image_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  TextureDescriptor descriptor_;
  std::vector<ResourceState> states_;
};

struct TextureViewDescriptor {
  std::string label;
  TextureViewDimension dimension = TextureViewDimension::D2;
  std::uint32_t base_mip_level = 0;
  std::optional<std::uint32_t> mip_level_count = std::nullopt;  ///< unset: the rest
  std::uint32_t base_array_layer = 0;
  std::optional<std::uint32_t> array_layer_count = std::nullopt;  ///< unset: the rest (1 for D2)
};

class TextureView {
public:
  /// Faults on a range outside the texture or a cube view of a texture that cannot have one.
  static std::shared_ptr<TextureView> create(const std::shared_ptr<Texture>& texture,
                                             const TextureViewDescriptor& descriptor = {});
  ~TextureView();
  TextureView(const TextureView&) = delete;
  TextureView& operator=(const TextureView&) = delete;

  VkImageView handle() const { return view_; }
  Texture& texture() const { return *texture_; }
  const std::shared_ptr<Texture>& texture_ptr() const { return texture_; }
  std::uint32_t base_mip() const { return base_mip_; }
  std::uint32_t mip_count() const { return mip_count_; }
  std::uint32_t base_layer() const { return base_layer_; }
  std::uint32_t layer_count() const { return layer_count_; }
  std::uint32_t width() const { return texture_->width(base_mip_); }
  std::uint32_t height() const { return texture_->height(base_mip_); }

private:
  TextureView() = default;
  std::shared_ptr<Texture> texture_;
  VkImageView view_ = VK_NULL_HANDLE;
  std::uint32_t base_mip_ = 0, mip_count_ = 1, base_layer_ = 0, layer_count_ = 1;
};

}  // namespace app_framework::render
