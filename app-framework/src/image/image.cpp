#include "app_framework/image/image.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::image {

Image Image::filled(std::uint32_t width, std::uint32_t height, render::TextureFormat format,
                    std::vector<std::byte> texel) {
  if (texel.size() != render::bytes_per_texel(format))
    tarven_utils::fault(fmt::format("A texel of this format takes {} bytes, not {}", render::bytes_per_texel(format),
                                    texel.size()));
  Image image;
  image.width = width;
  image.height = height;
  image.format = format;
  image.data.reserve(image.byte_size());
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) image.data.insert(image.data.end(), texel.begin(), texel.end());
  return image;
}

Image Image::render_target(std::uint32_t width, std::uint32_t height, render::TextureFormat format) {
  Image image;
  image.width = width;
  image.height = height;
  image.format = format;
  image.texture_usage |= render::TextureUsage::RenderAttachment;
  return image;
}

std::expected<void, std::string> Image::reinterpret_stacked_2d_as_array(std::uint32_t count) {
  if (layers != 1 || mip_level_count != 1)
    return std::unexpected(fmt::format("Only a single-layer image of one mip level can be cut into layers, not one of "
                                       "{} layers and {} mip levels", layers, mip_level_count));
  if (count == 0 || height % count != 0)
    return std::unexpected(fmt::format("An image {} rows high cannot be cut into {} layers", height, count));
  height /= count;
  layers = count;
  return {};
}

std::size_t Image::byte_size() const {
  std::size_t total = 0;
  for (std::uint32_t mip = 0; mip < mip_level_count; ++mip)
    total += render::level_bytes(format, std::max(1u, width >> mip), std::max(1u, height >> mip));
  return total * layers;
}

render::TextureDescriptor Image::texture_descriptor() const {
  return {"image", {width, height, layers}, mip_level_count, format, texture_usage};
}

}  // namespace app_framework::image
