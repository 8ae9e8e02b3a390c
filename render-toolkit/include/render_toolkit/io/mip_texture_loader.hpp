#pragma once

// The image loader of scene textures, for PNG and JPEG files: decodes them with their
// own channels and depth, then, by its settings (image_loader_settings.hpp),
//   extract_skybox        cuts the image into a six-face cube (no mips, no compression);
//   enable_compression    BC3 blocks with a full mip chain, compressed as a task on the
//                         async-compute pool that the load waits for (an image with a side
//                         below 16 takes the uncompressed path);
//   gen_mipmaps           a Gaussian mip chain on the uncompressed path;
// and gives every image the settings' sampler. It reads "<file>.meta" beside the image.
// Registered after the engine's image loader, it takes these extensions from it; KTX2
// and HDR files stay with the engine's loader. A file it cannot decode fails with
// "Failed to load image <path>: <reason>".

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/app/task_pools.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/image/image.hpp"
#include "render_toolkit/io/image_loader_settings.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::io::texture {

class MipTextureLoader {
public:
  using Asset = app_framework::image::Image;
  using Settings = WrappedImageLoaderSettings;

  /// `async_compute` runs the compression; `default_sampler` is what the settings'
  /// `Default` sampler stands for.
  MipTextureLoader(app_framework::app::TaskPool async_compute, app_framework::render::SamplerDescriptor default_sampler)
      : async_compute_(std::move(async_compute)), default_sampler_(std::move(default_sampler)) {}

  std::vector<std::string> extensions() const { return {"png", "jpg", "jpeg"}; }
  std::expected<Asset, std::string> load(std::span<const std::byte> bytes, const Settings& settings,
                                         app_framework::asset::LoadContext& context) const;
  std::expected<Settings, std::string> read_meta(std::string_view text) const { return read_settings_meta(text); }

private:
  app_framework::app::TaskPool async_compute_;
  app_framework::render::SamplerDescriptor default_sampler_;
};

/// Registers the loader with the app's asset server after the image plug-in, whose loader
/// it follows for PNG and JPEG (a fault when that plug-in is missing), with the app's
/// async-compute pool (a pool of one thread is made when the app has none) and default
/// image sampler.
void register_mip_texture_loader(app_framework::app::App& app);

}  // namespace render_toolkit::io::texture

TARVEN_TYPE_NAME(render_toolkit::io::texture::MipTextureLoader, "render_toolkit::io::texture::MipTextureLoader");
