#include "app_framework/render/bind_group.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "app_framework/render/render_device.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/overloaded.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

using tarven_utils::Overloaded;

VkDescriptorType descriptor_type(const BindingType& type) {
  return std::visit(
      Overloaded{[](const UniformBufferBinding& b) {
                   return b.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC
                                               : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                 },
                 [](const StorageBufferBinding& b) {
                   return b.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC
                                               : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
                 },
                 [](const SampledTextureBinding&) { return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE; },
                 [](const StorageTextureBinding&) { return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE; },
                 [](const SamplerBinding&) { return VK_DESCRIPTOR_TYPE_SAMPLER; }},
      type);
}

}  // namespace

VkShaderStageFlags vk_stages(std::uint32_t stages) {
  VkShaderStageFlags flags = 0;
  if (stages & ShaderStages::Vertex) flags |= VK_SHADER_STAGE_VERTEX_BIT;
  if (stages & ShaderStages::Fragment) flags |= VK_SHADER_STAGE_FRAGMENT_BIT;
  if (stages & ShaderStages::Compute) flags |= VK_SHADER_STAGE_COMPUTE_BIT;
  return flags;
}

std::shared_ptr<BindGroupLayout> BindGroupLayout::create(RenderDevice& device, std::string label,
                                                         std::vector<BindGroupLayoutEntry> entries) {
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (const BindGroupLayoutEntry& entry : entries) {
    if (std::count_if(entries.begin(), entries.end(),
                      [&](const BindGroupLayoutEntry& e) { return e.binding == entry.binding; }) > 1)
      tarven_utils::fault(fmt::format("Bind group layout \"{}\" lists binding {} twice", label, entry.binding));
    bindings.push_back({entry.binding, descriptor_type(entry.type), 1, vk_stages(entry.visibility), nullptr});
  }
  std::shared_ptr<BindGroupLayout> self(new BindGroupLayout());
  self->device_ = device.shared_from_this();
  self->entries_ = std::move(entries);
  auto info = vk_info<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  info.bindingCount = static_cast<std::uint32_t>(bindings.size());
  info.pBindings = bindings.data();
  vk_check(vkCreateDescriptorSetLayout(device.device(), &info, nullptr, &self->layout_),
           "vkCreateDescriptorSetLayout");
  device.set_label(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<std::uint64_t>(self->layout_), label);
  return self;
}

BindGroupLayout::~BindGroupLayout() { vkDestroyDescriptorSetLayout(device_->device(), layout_, nullptr); }

const BindGroupLayoutEntry* BindGroupLayout::entry(std::uint32_t binding) const {
  for (const BindGroupLayoutEntry& e : entries_)
    if (e.binding == binding) return &e;
  return nullptr;
}

std::uint32_t BindGroupLayout::dynamic_offset_count() const {
  std::uint32_t count = 0;
  for (const BindGroupLayoutEntry& e : entries_) {
    const VkDescriptorType type = descriptor_type(e.type);
    count += type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC || type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC;
  }
  return count;
}

std::shared_ptr<BindGroup> BindGroup::create(RenderDevice& device, std::string label,
                                             const std::shared_ptr<BindGroupLayout>& layout,
                                             std::vector<BindGroupEntry> entries) {
  // Check every entry against the layout before making anything.
  const auto mismatch = [&](std::uint32_t binding, std::string_view what) {
    tarven_utils::fault(fmt::format("Bind group \"{}\": binding {} {}", label, binding, what));
  };
  for (const BindGroupLayoutEntry& slot : layout->entries())
    if (std::none_of(entries.begin(), entries.end(), [&](const BindGroupEntry& e) { return e.binding == slot.binding; }))
      mismatch(slot.binding, "of the layout has no resource");
  for (const BindGroupEntry& entry : entries) {
    const BindGroupLayoutEntry* slot = layout->entry(entry.binding);
    if (!slot) mismatch(entry.binding, "is not in the layout");
    const VkDescriptorType type = descriptor_type(slot->type);
    const bool is_buffer = std::holds_alternative<BufferBinding>(entry.resource);
    const bool is_view = std::holds_alternative<std::shared_ptr<TextureView>>(entry.resource);
    const bool wants_buffer = type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC ||
                              type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER || type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC;
    const bool wants_view = type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    if (wants_buffer != is_buffer || wants_view != is_view) mismatch(entry.binding, "holds another kind of resource");
    if (is_buffer) {
      const BufferBinding& b = std::get<BufferBinding>(entry.resource);
      if (!b.buffer) mismatch(entry.binding, "has no buffer");
      const std::uint64_t total = b.buffer->size();
      const std::uint64_t size = b.size == VK_WHOLE_SIZE ? total - std::min(b.offset, total) : b.size;
      if (size == 0 || b.offset > total || size > total - b.offset) mismatch(entry.binding, "reaches past its buffer");
    }
  }

  std::map<VkDescriptorType, std::uint32_t> counts;
  for (const BindGroupLayoutEntry& slot : layout->entries()) ++counts[descriptor_type(slot.type)];
  std::vector<VkDescriptorPoolSize> sizes;
  for (const auto& [type, count] : counts) sizes.push_back({type, count});

  std::shared_ptr<BindGroup> self(new BindGroup());
  self->device_ = device.shared_from_this();
  self->layout_ = layout;
  VkDevice vk = device.device();
  auto pool_info = vk_info<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
  pool_info.maxSets = 1;
  pool_info.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
  pool_info.pPoolSizes = sizes.data();
  vk_check(vkCreateDescriptorPool(vk, &pool_info, nullptr, &self->pool_), "vkCreateDescriptorPool");
  VkDescriptorSetLayout set_layout = layout->handle();
  auto allocate = vk_info<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
  allocate.descriptorPool = self->pool_;
  allocate.descriptorSetCount = 1;
  allocate.pSetLayouts = &set_layout;
  vk_check(vkAllocateDescriptorSets(vk, &allocate, &self->set_), "vkAllocateDescriptorSets");

  std::vector<VkDescriptorBufferInfo> buffer_infos(entries.size());
  std::vector<VkDescriptorImageInfo> image_infos(entries.size());
  std::vector<VkWriteDescriptorSet> writes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const BindGroupEntry& entry = entries[i];
    auto write = vk_info<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstSet = self->set_;
    write.dstBinding = entry.binding;
    write.descriptorCount = 1;
    write.descriptorType = descriptor_type(layout->entry(entry.binding)->type);
    if (const auto* b = std::get_if<BufferBinding>(&entry.resource)) {
      buffer_infos[i] = {b->buffer->handle(), b->offset, b->size};
      write.pBufferInfo = &buffer_infos[i];
    } else if (const auto* view = std::get_if<std::shared_ptr<TextureView>>(&entry.resource)) {
      image_infos[i] = {VK_NULL_HANDLE, (*view)->handle(),
                        write.descriptorType == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE
                            ? VK_IMAGE_LAYOUT_GENERAL
                            : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
      write.pImageInfo = &image_infos[i];
    } else {
      image_infos[i] = {std::get<std::shared_ptr<Sampler>>(entry.resource)->handle(), VK_NULL_HANDLE,
                        VK_IMAGE_LAYOUT_UNDEFINED};
      write.pImageInfo = &image_infos[i];
    }
    writes.push_back(write);
  }
  vkUpdateDescriptorSets(vk, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
  device.set_label(VK_OBJECT_TYPE_DESCRIPTOR_SET, reinterpret_cast<std::uint64_t>(self->set_), label);
  self->entries_ = std::move(entries);
  return self;
}

BindGroup::~BindGroup() { vkDestroyDescriptorPool(device_->device(), pool_, nullptr); }

}  // namespace app_framework::render
