/*
 * Links the blue-noise PNG into the binary's read-only data, files those bytes as an embedded
 * asset, and loads them back as an image. The registering and loading functions share one path
 * constant, so embed_blue_noise has to run before the load can find its bytes.
 */
#include "render_toolkit/ssgi/blue_noise.hpp"

#include <string>

#include "render_toolkit/io/image_loader_settings.hpp"

// The build names the PNG in RENDER_TOOLKIT_BLUE_NOISE_PNG; the assembler includes its bytes.
// clang-format off
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".hidden render_toolkit_blue_noise_png\n.globl render_toolkit_blue_noise_png\n"
    "render_toolkit_blue_noise_png:\n"
    ".incbin \"" RENDER_TOOLKIT_BLUE_NOISE_PNG "\"\n"
    ".hidden render_toolkit_blue_noise_png_end\n.globl render_toolkit_blue_noise_png_end\n"
    "render_toolkit_blue_noise_png_end:\n"
    ".popsection\n");
// clang-format on

extern "C" {
extern const std::byte render_toolkit_blue_noise_png[], render_toolkit_blue_noise_png_end[];
}

namespace render_toolkit::ssgi {

using namespace app_framework;

std::span<const std::byte> blue_noise_png() {
  // The two labels bracket the included bytes, so the length follows the PNG without a size
  // constant.
  return {render_toolkit_blue_noise_png, render_toolkit_blue_noise_png_end};
}

void embed_blue_noise(asset::EmbeddedAssetRegistry& registry) {
  registry.insert_asset(std::string(blue_noise_embedded_path), blue_noise_png());
}

asset::Handle<image::Image> load_blue_noise(asset::AssetServer& assets) {
  return assets.load_with_settings<image::Image, io::texture::WrappedImageLoaderSettings>(
      "embedded://" + std::string(blue_noise_embedded_path), [](io::texture::WrappedImageLoaderSettings& s) {
        // The shaders need the stored numbers, so no sRGB decoding, mip averaging or lossy
        // compression may alter them.
        s.image_settings.is_srgb = false;
        s.gen_mipmaps = false;
        s.enable_compression = false;
      });
}

}  // namespace render_toolkit::ssgi
