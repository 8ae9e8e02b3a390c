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

std::size_t Image::byte_size() const {
  std::size_t total = 0;
  for (std::uint32_t mip = 0; mip < mip_level_count; ++mip)
    total += std::size_t{std::max(1u, width >> mip)} * std::max(1u, height >> mip) * render::bytes_per_texel(format);
  return total * layers;
}

render::TextureDescriptor Image::texture_descriptor() const {
  return {"image", {width, height, layers}, mip_level_count, format, texture_usage};
}

}  // namespace app_framework::image
