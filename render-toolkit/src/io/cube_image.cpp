/*
 * Turns six square RGBA8 faces, stacked top to bottom in one tall image, into an sRGB cube
 * texture.
 */
#include "render_toolkit/io/cube_image.hpp"

#include "generated_texture.hpp"

namespace render_toolkit::io::texture {

namespace image = app_framework::image;
namespace render = app_framework::render;

std::expected<image::Image, std::string> create_cube_image(std::vector<std::byte> pixels, std::uint32_t face_width,
                                                           std::uint32_t total_height) {
  const std::string failed = "Failed to reinterpret skybox image as array texture for cubemap";
  // A face 256 wide needs a height of 1536 and 1572864 bytes. The product is taken in 64 bits so
  // that a huge width cannot wrap round to a matching height.
  if (face_width == 0 || std::uint64_t(face_width) * 6 != total_height ||
      pixels.size() != std::size_t(face_width) * total_height * 4)
    return std::unexpected(failed);
  image::Image cube = render_world_rgba8_srgb(std::move(pixels), face_width, total_height);
  // The stack becomes six layers, which the cube view set next relies on.
  if (!cube.reinterpret_stacked_2d_as_array(6)) return std::unexpected(failed);
  cube.view_dimension = render::TextureViewDimension::Cube;
  return cube;
}

}  // namespace render_toolkit::io::texture
