#include "app_framework/render/texture.hpp"

#include <bit>

#include <fmt/format.h>

#include "app_framework/render/render_device.hpp"
#include "tarven_utils/fault.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

VkFormat vk_format(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return VK_FORMAT_R8_UNORM;
    case TextureFormat::Rg8Unorm: return VK_FORMAT_R8G8_UNORM;
    case TextureFormat::Rgba8Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case TextureFormat::Rgba8UnormSrgb: return VK_FORMAT_R8G8B8A8_SRGB;
    case TextureFormat::Bgra8Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case TextureFormat::Bgra8UnormSrgb: return VK_FORMAT_B8G8R8A8_SRGB;
    case TextureFormat::R16Float: return VK_FORMAT_R16_SFLOAT;
    case TextureFormat::Rg16Float: return VK_FORMAT_R16G16_SFLOAT;
    case TextureFormat::Rgba16Float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case TextureFormat::Rgba16Unorm: return VK_FORMAT_R16G16B16A16_UNORM;
    case TextureFormat::R32Float: return VK_FORMAT_R32_SFLOAT;
    case TextureFormat::Rg32Float: return VK_FORMAT_R32G32_SFLOAT;
    case TextureFormat::Rgba32Float: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case TextureFormat::R32Uint: return VK_FORMAT_R32_UINT;
    case TextureFormat::R8Uint: return VK_FORMAT_R8_UINT;
    case TextureFormat::R16Uint: return VK_FORMAT_R16_UINT;
    case TextureFormat::Rgba32Uint: return VK_FORMAT_R32G32B32A32_UINT;
    case TextureFormat::Rg11b10Ufloat: return VK_FORMAT_B10G11R11_UFLOAT_PACK32;
    case TextureFormat::Depth16Unorm: return VK_FORMAT_D16_UNORM;
    case TextureFormat::Depth32Float: return VK_FORMAT_D32_SFLOAT;
    case TextureFormat::Bc3RgbaUnorm: return VK_FORMAT_BC3_UNORM_BLOCK;
    case TextureFormat::Bc3RgbaUnormSrgb: return VK_FORMAT_BC3_SRGB_BLOCK;
  }
  tarven_utils::fault("Unknown texture format");
}

namespace {

VkImageUsageFlags vk_usage(std::uint32_t usage, bool depth) {
  VkImageUsageFlags flags = 0;
  if (usage & TextureUsage::CopySrc) flags |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  if (usage & TextureUsage::CopyDst) flags |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (usage & TextureUsage::TextureBinding) flags |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (usage & TextureUsage::StorageBinding) flags |= VK_IMAGE_USAGE_STORAGE_BIT;
  if (usage & TextureUsage::RenderAttachment)
    flags |= depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  return flags;
}

VkFormatFeatureFlags needed_features(std::uint32_t usage, bool depth) {
  VkFormatFeatureFlags flags = 0;
  if (usage & TextureUsage::CopySrc) flags |= VK_FORMAT_FEATURE_TRANSFER_SRC_BIT;
  if (usage & TextureUsage::CopyDst) flags |= VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
  if (usage & TextureUsage::TextureBinding) flags |= VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
  if (usage & TextureUsage::StorageBinding) flags |= VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT;
  if (usage & TextureUsage::RenderAttachment)
    flags |= depth ? VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
  return flags;
}

bool cube_compatible(const TextureDescriptor& d) {
  return d.size.width == d.size.height && d.size.depth_or_array_layers % 6 == 0;
}

}  // namespace

VkImageAspectFlags Texture::aspect() const {
  return is_depth(descriptor_.format) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

std::shared_ptr<Texture> Texture::create(RenderDevice& device, const TextureDescriptor& descriptor) {
  const Extent3d& size = descriptor.size;
  const std::string& label = descriptor.label;
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0 || descriptor.usage == 0)
    tarven_utils::fault(fmt::format("Texture \"{}\" needs a non-empty size and a usage", label));
  const std::uint32_t max_mips = std::bit_width(std::max(size.width, size.height));
  if (descriptor.mip_level_count == 0 || descriptor.mip_level_count > max_mips)
    tarven_utils::fault(fmt::format("Texture \"{}\" of {}x{} cannot have {} mips (at most {})", label,
                                    size.width, size.height, descriptor.mip_level_count, max_mips));
  const bool depth = is_depth(descriptor.format);
  const VkFormat format = vk_format(descriptor.format);
  const VkFormatFeatureFlags needed = needed_features(descriptor.usage, depth);
  if ((device.format_features(format) & needed) != needed)
    tarven_utils::fault(fmt::format("Texture \"{}\": the device cannot use its format for the usage asked", label));

  std::shared_ptr<Texture> self(new Texture());
  self->device_ = device.shared_from_this();
  self->descriptor_ = descriptor;
  self->states_.resize(std::size_t{descriptor.mip_level_count} * size.depth_or_array_layers);
  VkDevice vk = device.device();

  auto info = vk_info<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
  if (cube_compatible(descriptor)) info.flags = VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {size.width, size.height, 1};
  info.mipLevels = descriptor.mip_level_count;
  info.arrayLayers = size.depth_or_array_layers;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = vk_usage(descriptor.usage, depth);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  vk_check(vkCreateImage(vk, &info, nullptr, &self->image_), "vkCreateImage");

  VkMemoryRequirements requirements;
  vkGetImageMemoryRequirements(vk, self->image_, &requirements);
  auto allocation = vk_info<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  allocation.allocationSize = requirements.size;
  allocation.memoryTypeIndex =
      device.memory_type(requirements.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  vk_check(vkAllocateMemory(vk, &allocation, nullptr, &self->memory_), "vkAllocateMemory");
  vk_check(vkBindImageMemory(vk, self->image_, self->memory_, 0), "vkBindImageMemory");
  device.set_label(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(self->image_), label);
  return self;
}

std::shared_ptr<Texture> Texture::wrap(RenderDevice& device, VkImage image, const TextureDescriptor& descriptor) {
  std::shared_ptr<Texture> self(new Texture());
  self->device_ = device.shared_from_this();
  self->descriptor_ = descriptor;
  self->states_.resize(std::size_t{descriptor.mip_level_count} * descriptor.size.depth_or_array_layers);
  self->image_ = image;
  device.set_label(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(image), descriptor.label);
  return self;
}

Texture::~Texture() {
  if (memory_ == VK_NULL_HANDLE) return;  // wrapped: its owner destroys it
  VkDevice vk = device_->device();
  vkDestroyImage(vk, image_, nullptr);
  vkFreeMemory(vk, memory_, nullptr);
}

std::shared_ptr<TextureView> TextureView::create(const std::shared_ptr<Texture>& texture,
                                                 const TextureViewDescriptor& descriptor) {
  const TextureDescriptor& t = texture->descriptor();
  const bool single = descriptor.dimension == TextureViewDimension::D2;
  const bool cube = descriptor.dimension == TextureViewDimension::Cube ||
                    descriptor.dimension == TextureViewDimension::CubeArray;
  const std::uint32_t base_mip = descriptor.base_mip_level;
  const std::uint32_t base_layer = descriptor.base_array_layer;
  const std::uint32_t mips =
      descriptor.mip_level_count.value_or(base_mip < t.mip_level_count ? t.mip_level_count - base_mip : 0);
  const std::uint32_t layers = descriptor.array_layer_count.value_or(
      descriptor.dimension == TextureViewDimension::D2 ? 1
      : descriptor.dimension == TextureViewDimension::Cube
          ? 6
          : (base_layer < t.size.depth_or_array_layers ? t.size.depth_or_array_layers - base_layer : 0));
  const bool fits = mips > 0 && layers > 0 && base_mip + mips <= t.mip_level_count &&
                    base_layer + layers <= t.size.depth_or_array_layers;
  const bool shape_ok = (!single || layers == 1) &&
                        (descriptor.dimension != TextureViewDimension::Cube || layers == 6) &&
                        (descriptor.dimension != TextureViewDimension::CubeArray || layers % 6 == 0) &&
                        (!cube || cube_compatible(t));
  if (!fits || !shape_ok)
    tarven_utils::fault(fmt::format(
        "View \"{}\" of texture \"{}\": mips {}+{} and layers {}+{} do not fit its {} mips and {} layers "
        "or its dimension",
        descriptor.label, t.label, base_mip, mips, base_layer, layers, t.mip_level_count,
        t.size.depth_or_array_layers));

  std::shared_ptr<TextureView> self(new TextureView());
  self->texture_ = texture;
  self->base_mip_ = base_mip;
  self->mip_count_ = mips;
  self->base_layer_ = base_layer;
  self->layer_count_ = layers;
  auto info = vk_info<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
  info.image = texture->handle();
  switch (descriptor.dimension) {
    case TextureViewDimension::D2: info.viewType = VK_IMAGE_VIEW_TYPE_2D; break;
    case TextureViewDimension::D2Array: info.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY; break;
    case TextureViewDimension::Cube: info.viewType = VK_IMAGE_VIEW_TYPE_CUBE; break;
    case TextureViewDimension::CubeArray: info.viewType = VK_IMAGE_VIEW_TYPE_CUBE_ARRAY; break;
  }
  info.format = vk_format(t.format);
  info.subresourceRange = {texture->aspect(), base_mip, mips, base_layer, layers};
  const VkDevice vk = texture->device_->device();
  vk_check(vkCreateImageView(vk, &info, nullptr, &self->view_), "vkCreateImageView");
  texture->device_->set_label(VK_OBJECT_TYPE_IMAGE_VIEW, reinterpret_cast<std::uint64_t>(self->view_),
                              descriptor.label);
  return self;
}

TextureView::~TextureView() { vkDestroyImageView(texture_->device_->device(), view_, nullptr); }

}  // namespace app_framework::render
