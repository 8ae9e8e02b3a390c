#pragma once

// Moving bytes between the host and GPU resources through staging buffers. Writes are
// submitted at once (they reach the resource before any later submission runs), so
// within a frame write a resource before the frame's commands use it; reads wait for
// the GPU and return the bytes, or hand them to a callback once a later `poll` sees
// the copy done.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app_framework/render/buffer.hpp"
#include "app_framework/render/texture.hpp"

namespace app_framework::render {

class RenderDevice;

void write_buffer(RenderDevice& device, const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                  std::span<const std::byte> data);
/// `data` holds the whole mip of one layer, rows packed.
void write_texture(RenderDevice& device, const std::shared_ptr<Texture>& texture, std::uint32_t mip,
                   std::uint32_t layer, std::span<const std::byte> data);

std::vector<std::byte> read_buffer(RenderDevice& device, const std::shared_ptr<Buffer>& buffer,
                                   std::uint64_t offset, std::uint64_t size);
/// The whole mip of one layer, rows packed.
std::vector<std::byte> read_texture(RenderDevice& device, const std::shared_ptr<Texture>& texture,
                                    std::uint32_t mip = 0, std::uint32_t layer = 0);
/// Like read_texture, but returns at once; `on_read` gets the bytes from a later poll.
void read_texture_async(RenderDevice& device, const std::shared_ptr<Texture>& texture, std::uint32_t mip,
                        std::uint32_t layer, std::function<void(std::vector<std::byte>)> on_read);

}  // namespace app_framework::render
