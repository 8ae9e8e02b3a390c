#pragma once

// Bind-group layouts (descriptor-set layouts) and bind groups (descriptor sets, each
// with a pool of its own). A group remembers what it binds and how, so that the encoder
// can place the barriers for each use.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/render/buffer.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/texture.hpp"

namespace app_framework::render {

struct ShaderStages {
  static constexpr std::uint32_t Vertex = 1u << 0;
  static constexpr std::uint32_t Fragment = 1u << 1;
  static constexpr std::uint32_t Compute = 1u << 2;
};
VkShaderStageFlags vk_stages(std::uint32_t stages);

struct UniformBufferBinding {
  bool has_dynamic_offset = false;
};
struct StorageBufferBinding {
  bool read_only = false;
  bool has_dynamic_offset = false;
};
struct SampledTextureBinding {};
struct StorageTextureBinding {
  bool read_only = false;
};
struct SamplerBinding {};
using BindingType = std::variant<UniformBufferBinding, StorageBufferBinding, SampledTextureBinding,
                                 StorageTextureBinding, SamplerBinding>;

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  std::uint32_t visibility = 0;  ///< ShaderStages bits
  BindingType type;
};

class BindGroupLayout {
public:
  static std::shared_ptr<BindGroupLayout> create(RenderDevice& device, std::string label,
                                                 std::vector<BindGroupLayoutEntry> entries);
  ~BindGroupLayout();
  BindGroupLayout(const BindGroupLayout&) = delete;
  BindGroupLayout& operator=(const BindGroupLayout&) = delete;

  VkDescriptorSetLayout handle() const { return layout_; }
  const std::vector<BindGroupLayoutEntry>& entries() const { return entries_; }
  const BindGroupLayoutEntry* entry(std::uint32_t binding) const;
  std::uint32_t dynamic_offset_count() const;

private:
  BindGroupLayout() = default;
  std::shared_ptr<RenderDevice> device_;
  VkDescriptorSetLayout layout_ = VK_NULL_HANDLE;
  std::vector<BindGroupLayoutEntry> entries_;
};

struct BufferBinding {
  std::shared_ptr<Buffer> buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = VK_WHOLE_SIZE;  ///< for a dynamic binding: the window the offset moves
};
using BindingResource =
    std::variant<BufferBinding, std::shared_ptr<TextureView>, std::shared_ptr<Sampler>>;

struct BindGroupEntry {
  std::uint32_t binding = 0;
  BindingResource resource;
};

class BindGroup {
public:
  /// Faults when an entry does not match its layout (missing, extra or of another kind).
  static std::shared_ptr<BindGroup> create(RenderDevice& device, std::string label,
                                           const std::shared_ptr<BindGroupLayout>& layout,
                                           std::vector<BindGroupEntry> entries);
  ~BindGroup();
  BindGroup(const BindGroup&) = delete;
  BindGroup& operator=(const BindGroup&) = delete;

  VkDescriptorSet handle() const { return set_; }
  const BindGroupLayout& layout() const { return *layout_; }
  const std::vector<BindGroupEntry>& entries() const { return entries_; }

private:
  BindGroup() = default;
  std::shared_ptr<RenderDevice> device_;
  std::shared_ptr<BindGroupLayout> layout_;
  VkDescriptorPool pool_ = VK_NULL_HANDLE;
  VkDescriptorSet set_ = VK_NULL_HANDLE;
  std::vector<BindGroupEntry> entries_;
};

}  // namespace app_framework::render
