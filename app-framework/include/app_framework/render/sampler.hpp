#pragma once

// Texture samplers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <vulkan/vulkan.h>

namespace app_framework::render {

class RenderDevice;

enum class AddressMode { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode { Nearest, Linear };
enum class CompareFunction { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

VkCompareOp vk_compare(CompareFunction compare);

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  std::optional<CompareFunction> compare;
  std::uint16_t anisotropy_clamp = 1;  ///< 1: off; else clamped to the device's limit
  bool operator==(const SamplerDescriptor&) const = default;
};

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
