#include "app_framework/render/gpu_image.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/transfer.hpp"

namespace app_framework::render {

std::expected<GpuImage, PrepareAssetError> GpuImage::prepare_asset(const image::Image& image, ecs::World& render) {
  RenderDevice* device = find_render_device(render);
  if (!device) return std::unexpected(RetryNextUpdate{});
  if (!image.data.empty() && image.data.size() != image.byte_size())
    return std::unexpected(PrepareAssetFailed{
        fmt::format("its pixels take {} bytes where its size needs {}", image.data.size(), image.byte_size())});
  GpuImage gpu;
  try {
    gpu.texture = Texture::create(*device, image.texture_descriptor());
    // Pixels are mip-major: every layer of mip 0, then of mip 1, ...
    std::size_t offset = 0;
    for (std::uint32_t mip = 0; mip < image.mip_level_count && !image.data.empty(); ++mip) {
      const std::size_t bytes = level_bytes(image.format, gpu.texture->width(mip), gpu.texture->height(mip));
      for (std::uint32_t layer = 0; layer < image.layers; ++layer, offset += bytes)
        write_texture(*device, gpu.texture, mip, layer, std::span(image.data).subspan(offset, bytes));
    }
    TextureViewDescriptor view;
    view.label = "image";
    view.dimension = image.view_dimension;
    if (image.view_dimension == TextureViewDimension::D2Array || image.view_dimension == TextureViewDimension::CubeArray)
      view.array_layer_count = image.layers;
    gpu.view = TextureView::create(gpu.texture, view);
    gpu.sampler = Sampler::create(*device, image.sampler);
  } catch (const tarven_utils::Fault& fault) {
    return std::unexpected(PrepareAssetFailed{fault.message()});
  }
  return gpu;
}

}  // namespace app_framework::render
