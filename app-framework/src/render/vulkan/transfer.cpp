#include "app_framework/render/transfer.hpp"

#include <cstring>

#include <fmt/format.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/render_device.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::render {

namespace {

std::shared_ptr<Buffer> staging(RenderDevice& device, std::uint64_t size, std::uint32_t usage) {
  return Buffer::create(device, {"staging", size, usage});
}

std::uint64_t mip_bytes(const Texture& texture, std::uint32_t mip) {
  return level_bytes(texture.descriptor().format, texture.width(mip), texture.height(mip));
}

void check_subresource(const Texture& texture, std::uint32_t mip, std::uint32_t layer) {
  if (mip >= texture.mips() || layer >= texture.layers())
    tarven_utils::fault(fmt::format("Texture \"{}\" has no mip {} of layer {}", texture.descriptor().label, mip, layer));
}

}  // namespace

void write_buffer(RenderDevice& device, const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                  std::span<const std::byte> data) {
  if (data.empty()) return;
  auto source = staging(device, data.size(), BufferUsage::MapWrite);
  std::memcpy(source->mapped().data(), data.data(), data.size());
  CommandEncoder encoder(device, "write_buffer");
  encoder.copy_buffer_to_buffer(source, 0, buffer, offset, data.size());
  std::vector<CommandBuffer> buffers;
  buffers.push_back(encoder.finish());
  device.submit(std::move(buffers));
}

void write_texture(RenderDevice& device, const std::shared_ptr<Texture>& texture, std::uint32_t mip,
                   std::uint32_t layer, std::span<const std::byte> data) {
  check_subresource(*texture, mip, layer);
  if (data.size() != mip_bytes(*texture, mip))
    tarven_utils::fault(fmt::format("Texture \"{}\" mip {} takes {} bytes, not {}", texture->descriptor().label, mip,
                                    mip_bytes(*texture, mip), data.size()));
  auto source = staging(device, data.size(), BufferUsage::MapWrite);
  std::memcpy(source->mapped().data(), data.data(), data.size());
  CommandEncoder encoder(device, "write_texture");
  const auto row = static_cast<std::uint32_t>(bytes_per_block_row(texture->descriptor().format, texture->width(mip)));
  encoder.copy_buffer_to_texture({source, 0, row, 0}, {texture, mip, 0, 0, layer},
                                 {texture->width(mip), texture->height(mip), 1});
  std::vector<CommandBuffer> buffers;
  buffers.push_back(encoder.finish());
  device.submit(std::move(buffers));
}

std::vector<std::byte> read_buffer(RenderDevice& device, const std::shared_ptr<Buffer>& buffer,
                                   std::uint64_t offset, std::uint64_t size) {
  auto target = staging(device, size, BufferUsage::MapRead);
  CommandEncoder encoder(device, "read_buffer");
  encoder.copy_buffer_to_buffer(buffer, offset, target, 0, size);
  encoder.prepare_host_read(target);
  std::vector<CommandBuffer> buffers;
  buffers.push_back(encoder.finish());
  device.submit(std::move(buffers));
  device.wait_idle();
  const std::span<std::byte> bytes = target->mapped();
  return {bytes.begin(), bytes.end()};
}

void read_texture_async(RenderDevice& device, const std::shared_ptr<Texture>& texture, std::uint32_t mip,
                        std::uint32_t layer, std::function<void(std::vector<std::byte>)> on_read) {
  check_subresource(*texture, mip, layer);
  auto target = staging(device, mip_bytes(*texture, mip), BufferUsage::MapRead);
  CommandEncoder encoder(device, "read_texture");
  const auto row = static_cast<std::uint32_t>(bytes_per_block_row(texture->descriptor().format, texture->width(mip)));
  encoder.copy_texture_to_buffer({texture, mip, 0, 0, layer}, {target, 0, row, 0},
                                 {texture->width(mip), texture->height(mip), 1});
  encoder.prepare_host_read(target);
  std::vector<CommandBuffer> buffers;
  buffers.push_back(encoder.finish());
  device.submit(std::move(buffers), [target, on_read = std::move(on_read)] {
    const std::span<std::byte> bytes = target->mapped();
    on_read({bytes.begin(), bytes.end()});
  });
}

std::vector<std::byte> read_texture(RenderDevice& device, const std::shared_ptr<Texture>& texture,
                                    std::uint32_t mip, std::uint32_t layer) {
  std::vector<std::byte> result;
  read_texture_async(device, texture, mip, layer, [&](std::vector<std::byte> bytes) { result = std::move(bytes); });
  device.wait_idle();
  return result;
}

}  // namespace app_framework::render
