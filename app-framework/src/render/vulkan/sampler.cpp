#include "app_framework/render/sampler.hpp"

#include <algorithm>

#include "app_framework/render/render_device.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

VkSamplerAddressMode vk_address(AddressMode mode) {
  switch (mode) {
    case AddressMode::ClampToEdge: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case AddressMode::Repeat: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case AddressMode::MirrorRepeat: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
  }
  return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

VkFilter vk_filter(FilterMode mode) { return mode == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; }

}  // namespace

VkCompareOp vk_compare(CompareFunction compare) {
  switch (compare) {
    case CompareFunction::Never: return VK_COMPARE_OP_NEVER;
    case CompareFunction::Less: return VK_COMPARE_OP_LESS;
    case CompareFunction::Equal: return VK_COMPARE_OP_EQUAL;
    case CompareFunction::LessEqual: return VK_COMPARE_OP_LESS_OR_EQUAL;
    case CompareFunction::Greater: return VK_COMPARE_OP_GREATER;
    case CompareFunction::NotEqual: return VK_COMPARE_OP_NOT_EQUAL;
    case CompareFunction::GreaterEqual: return VK_COMPARE_OP_GREATER_OR_EQUAL;
    case CompareFunction::Always: return VK_COMPARE_OP_ALWAYS;
  }
  return VK_COMPARE_OP_ALWAYS;
}

std::shared_ptr<Sampler> Sampler::create(RenderDevice& device, const SamplerDescriptor& d) {
  std::shared_ptr<Sampler> self(new Sampler());
  self->device_ = device.shared_from_this();
  auto info = vk_info<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
  info.magFilter = vk_filter(d.mag_filter);
  info.minFilter = vk_filter(d.min_filter);
  info.mipmapMode = d.mipmap_filter == FilterMode::Linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                                                          : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = vk_address(d.address_mode_u);
  info.addressModeV = vk_address(d.address_mode_v);
  info.addressModeW = vk_address(d.address_mode_w);
  info.minLod = d.lod_min_clamp;
  info.maxLod = d.lod_max_clamp;
  const float anisotropy = device.features().samplerAnisotropy
                               ? std::min<float>(d.anisotropy_clamp, device.limits().maxSamplerAnisotropy)
                               : 1.0f;
  info.anisotropyEnable = anisotropy > 1.0f ? VK_TRUE : VK_FALSE;
  info.maxAnisotropy = std::max(anisotropy, 1.0f);
  info.compareEnable = d.compare ? VK_TRUE : VK_FALSE;
  info.compareOp = d.compare ? vk_compare(*d.compare) : VK_COMPARE_OP_ALWAYS;
  info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
  vk_check(vkCreateSampler(device.device(), &info, nullptr, &self->sampler_), "vkCreateSampler");
  device.set_label(VK_OBJECT_TYPE_SAMPLER, reinterpret_cast<std::uint64_t>(self->sampler_), d.label);
  return self;
}

Sampler::~Sampler() { vkDestroySampler(device_->device(), sampler_, nullptr); }

}  // namespace app_framework::render
