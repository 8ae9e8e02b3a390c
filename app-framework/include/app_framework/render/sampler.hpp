#pragma once

// Texture samplers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <vulkan/vulkan.h>

#include "app_framework/render/sampler_descriptor.hpp"

namespace app_framework::render {

class RenderDevice;

VkCompareOp vk_compare(CompareFunction compare);

class Sampler {
public:
  static std::shared_ptr<Sampler> create(RenderDevice& device, const SamplerDescriptor& descriptor);
  ~Sampler();
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;
  VkSampler handle() const { return sampler_; }

private:
  Sampler() = default;
  std::shared_ptr<RenderDevice> device_;
  VkSampler sampler_ = VK_NULL_HANDLE;
};

}  // namespace app_framework::render
