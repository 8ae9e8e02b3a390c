/*
 * Loads an image file into an engine image, optionally as a skybox cubemap, block-compressed or
 * with mipmaps. The bytes are decoded first; the skybox setting then picks the cubemap path, which
 * ignores the compression and mipmap settings. Otherwise compression is tried if enabled, and an
 * image it hands back is built uncompressed. Both paths end by choosing the sampler. Registration
 * needs the image plug-in's default sampler to be present and makes sure a compute pool exists.
 */
#include "render_toolkit/io/mip_texture_loader.hpp"

#include <optional>

#include <fmt/format.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_loader.hpp"
#include "render_toolkit/io/block_compression.hpp"
#include "render_toolkit/io/image_decoding.hpp"
#include "render_toolkit/io/mipmap.hpp"
#include "render_toolkit/io/skybox_extraction.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "texture_log.hpp"

namespace render_toolkit::io::texture {

namespace image = app_framework::image;
namespace render = app_framework::render;

namespace {

/// The image type the format setting names: the path's extension, the format, or none
/// (probe the bytes). An extension that is not text fails the load.
std::expected<std::optional<ImageType>, std::string> image_type_of(const image::ImageFormatSetting& format,
                                                                   const app_framework::asset::AssetPath& path) {
  // An empty optional is a success that means "probe"; the error is kept for a path without an
  // extension.
  if (std::holds_alternative<image::Guess>(format)) return std::nullopt;
  if (const auto* named = std::get_if<image::ImageFormat>(&format)) return ImageType{*named};
  const std::string extension = path.extension();
  if (extension.empty()) return std::unexpected(std::string("the path has no extension to choose the format by"));
  return ImageType{extension};
}

/// Runs `compress_dynamic_to_gpu_with_mips` on `pool` and waits for it.
std::expected<CompressedTexture, DynamicImage> compress_on(app_framework::app::TaskPool pool, DynamicImage decoded,
                                                           bool srgb) {
  // The optional lets the closure fill in the result later. Capturing locals by reference relies
  // on `run_and_wait` not returning before the closure has run, and so does the dereference below.
  // On failure the error carries the image itself, not a message, so the caller can go on with it.
  std::optional<std::expected<CompressedTexture, DynamicImage>> result;
  pool.run_and_wait([&] { result.emplace(compress_dynamic_to_gpu_with_mips(std::move(decoded), srgb)); });
  return std::move(*result);
}

}  // namespace

// Errors are returned as text that names the path. A failed skybox extraction is also logged,
// while a failed compression is no error at all and falls back to the uncompressed build.
std::expected<image::Image, std::string> MipTextureLoader::load(std::span<const std::byte> bytes,
                                                                const WrappedImageLoaderSettings& settings,
                                                                app_framework::asset::LoadContext& context) const {
  const std::string path = context.path().to_string();
  const image::ImageLoaderSettings& image_settings = settings.image_settings;
  std::expected<std::optional<ImageType>, std::string> type = image_type_of(image_settings.format, context.path());
  if (!type) return std::unexpected(fmt::format("Failed to load image {}: {}", path, type.error()));
  std::expected<DynamicImage, std::string> decoded = dyn_image_from_buffer(bytes, *type);
  if (!decoded) return std::unexpected(fmt::format("Failed to load image {}: {}", path, decoded.error()));

  image::Image out;
  if (settings.extract_skybox) {
    std::expected<DynamicImage, std::string> faces = extract_skybox_cubemap(*settings.extract_skybox, *decoded);
    if (!faces) {
      TARVEN_LOG_ERROR(texture_log_target, "Extract skybox failed : {}", faces.error());
      return std::unexpected(fmt::format("Failed to load image {}: {}", path, faces.error()));
    }
    out = standard_image(*faces, image_settings.is_srgb, image_settings.asset_usage);
    // The faces start as one stacked 2-D image. They have to become six array layers before the
    // view is set to Cube, since a cube view is made of six layers.
    if (!out.reinterpret_stacked_2d_as_array(6))
      return std::unexpected(
          fmt::format("Failed to load image {}: Failed to reinterpret skybox image as array texture", path));
    out.view_dimension = render::TextureViewDimension::Cube;
  } else {
    // While this holds a value, an image still has to be built without compression.
    std::optional<DynamicImage> uncompressed = std::move(*decoded);
    if (settings.enable_compression) {
      // The async-compute pool owns the work; this I/O task waits for it.
      std::expected<CompressedTexture, DynamicImage> compressed =
          compress_on(async_compute_, std::move(*uncompressed), image_settings.is_srgb);
      if (compressed) {
        out = image_from_compressed(std::move(*compressed), image_settings.asset_usage);
        // Moving out of the optional's content left it engaged, so without this reset the block
        // below would build from a moved-from image and overwrite the compressed one.
        uncompressed.reset();
      } else {
        // Compression gave the image back; storing it again sends it to the uncompressed build,
        // the one place where `gen_mipmaps` is consulted.
        uncompressed = std::move(compressed.error());
      }
    }
    if (uncompressed)
      out = build_uncompressed_maybe_mips(std::move(*uncompressed), image_settings.is_srgb, image_settings.asset_usage,
                                          settings.gen_mipmaps);
  }
  // A sampler in the settings wins over the loader's default, for cubemaps as well.
  out.sampler = image_settings.sampler.descriptor.value_or(default_sampler_);
  return out;
}

void register_mip_texture_loader(app_framework::app::App& app) {
  app_framework::ecs::World& world = app.world();
  // Registered before the engine's image loader, this one would lose PNG and JPEG to it.
  const image::DefaultImageSampler* sampler = world.get_resource<image::DefaultImageSampler>();
  if (!sampler) tarven_utils::fault("MipTextureLoader is registered after the image plug-in, which has not been added");
  // Adds a pool only when the app has none, so an existing one is kept and the lookup below finds
  // one either way.
  if (!world.contains_resource<app_framework::app::AsyncComputeTaskPool>())
    world.insert_resource(app_framework::app::AsyncComputeTaskPool{app_framework::app::TaskPool(1)});
  app_framework::asset::register_asset_loader(
      app, MipTextureLoader(world.resource<app_framework::app::AsyncComputeTaskPool>().pool, sampler->descriptor));
}

}  // namespace render_toolkit::io::texture
