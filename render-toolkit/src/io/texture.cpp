/*
 * Turns a catalogue of texture descriptions into asset handles, by name. load_textures settles the
 * environment choice first, then sends each entry to the loader for its kind of source: files go
 * to the asset server with settings, generated ones are rasterised here and added as finished
 * images. All of them record results through the shared Loading. Skies and environment maps are
 * stored under fixed names (skybox, diff_env_map, spec_env_map) instead of their own. Entries that
 * fail a size or type check are logged and left out, so a name may have no handle afterwards.
 */
#include "render_toolkit/io/texture.hpp"

#include <fmt/format.h>

#include "environment.hpp"
#include "generated_texture.hpp"
#include "render_toolkit/io/cube_image.hpp"
#include "render_toolkit/io/image_loader_settings.hpp"
#include "render_toolkit/io/rasterise.hpp"
#include "render_toolkit/io/texture_sampler.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/path.hpp"
#include "texture_log.hpp"

namespace render_toolkit::io::texture {

namespace asset = app_framework::asset;
namespace image = app_framework::image;
namespace visuals = velkora_scene_descriptor::visuals;
using asset::Handle;
using image::Image;

namespace {

/// The largest side of a generated 2-D texture or sky face.
constexpr std::uint32_t max_generated_side = 16384;

/// What the loading of one catalogue shares.
struct Loading {
  // The references point at locals and arguments of load_textures, so a Loading must not outlive
  // that call.
  LoadedTextures& out;
  asset::AssetServer& server;
  const asset::AssetPath& base;
  const EnvironmentChoice& environment;
  std::uint32_t instance_count;

  // A later insert under the same name replaces the earlier handle, which matters for the fixed
  // names: of two Skybox entries, the one loaded last is kept.
  void insert(const std::string& name, Handle<Image> handle, TextureType type) {
    out.handles.insert_or_assign(name, TextureHandle{std::move(handle), type});
  }
};

/// The sampler of image files, set through the loader settings.
constexpr std::uint16_t file_anisotropy = 8;

/// A load through MipTextureLoader's settings: the file's colour space and sampler, then
/// `change`. Another loader (KTX2, HDR) refuses the transform with the server's
/// settings-type error and loads with its own settings.
template <class Change>
Handle<Image> load_wrapped(asset::AssetServer& server, const std::string& path, bool srgb, Change change) {
  // The closure captures by value, so it stays valid even if the server runs it after this
  // function has returned.
  return server.load_with_settings<Image, WrappedImageLoaderSettings>(path, [=](WrappedImageLoaderSettings& s) {
    s.image_settings.is_srgb = srgb;
    s.image_settings.sampler = image::ImageSampler{texture_sampler(file_anisotropy)};
    // Runs last, so `change` can override the colour space and sampler set above.
    change(s);
  });
}

/// The HDR source of the environment with the prefilter's two targets.
void load_hdr_environment(Loading& loading, const std::string& path) {
  asset::AssetServer& server = loading.server;
  // The two targets are added as images of their own, so their handles can be given out now, while
  // the entry keeps them together with the source for the prefilter.
  env_prefilter::PendingEnvEntry pending{server.load<Image>(path), server.add(diffuse_env_target()),
                                         server.add(specular_env_target())};
  loading.insert("diff_env_map", pending.diffuse, TextureType::EnvHDR);
  loading.insert("spec_env_map", pending.specular, TextureType::EnvHDR);
  // The move comes after both inserts, which still copy handles out of `pending`.
  loading.out.pending_env = std::move(pending);
}

/// A sky file: a KTX2 cube as it is, another image cut by its grid when it has one.
void load_sky_file(Loading& loading, const Texture& texture, const std::string& path, bool srgb, bool ktx2) {
  if (ktx2) {
    loading.insert("skybox", loading.server.load<Image>(path), TextureType::Skybox);
    return;
  }
  // Stays empty unless the entry has both a grid size and a grid layout; one without the other
  // means the image is not cut.
  std::optional<SkyboxGrid> grid;
  if (texture.grid_size && texture.grid_layout)
    grid = SkyboxGrid{(*texture.grid_size)[0], (*texture.grid_size)[1], *texture.grid_layout};
  loading.insert("skybox",
                 load_wrapped(loading.server, path, srgb,
                              [=](WrappedImageLoaderSettings& s) {
                                // Set explicitly, so the entry's own gen_mipmaps flag has no
                                // effect on a sky file.
                                s.gen_mipmaps = false;
                                s.extract_skybox = grid;
                              }),
                 TextureType::Skybox);
}

// Resolves the file against the base path and loads it by texture type. The three environment
// types load nothing unless their entry is the one chosen for the scene; the others leave here
// without a handle and without a log line.
void load_file(Loading& loading, const std::string& name, const Texture& texture, const std::filesystem::path& file) {
  const std::filesystem::path joined = tarven_utils::path::normalize_path(loading.base.path / file);
  // The base's asset source is kept, so the file is looked up in the same source as the
  // catalogue's base path.
  const std::string path = asset::AssetPath{loading.base.source, joined, std::nullopt}.to_string();
  const bool srgb = texture.color_space == visuals::ColorSpace::Srgb;
  asset::AssetServer& server = loading.server;
  const EnvironmentChoice& environment = loading.environment;
  switch (texture.type_) {
    case TextureType::EnvHDR:
      if (environment.use_hdr && environment.hdr == name) load_hdr_environment(loading, path);
      return;
    case TextureType::EnvDiff:
      // The diffuse and specular maps are chosen by separate names, and both are passed over when
      // an HDR source is in use.
      if (!environment.use_hdr && environment.diff == name)
        loading.insert("diff_env_map", server.load<Image>(path), TextureType::EnvDiff);
      return;
    case TextureType::EnvSpec:
      if (!environment.use_hdr && environment.spec == name)
        loading.insert("spec_env_map", server.load<Image>(path), TextureType::EnvSpec);
      return;
    // A probe keeps its own name and loads with the loader's default settings, so the entry's
    // colour space is not passed on.
    case TextureType::Probe: loading.insert(name, server.load<Image>(path), TextureType::Probe); return;
    case TextureType::D2: {
      // Copied to locals so that the closure below captures two bools; naming `texture` inside it
      // would copy the whole Texture.
      const bool gen_mipmaps = texture.gen_mipmaps, compress = texture.compress;
      loading.insert(name,
                     load_wrapped(server, path, srgb,
                                  [=](WrappedImageLoaderSettings& s) {
                                    s.gen_mipmaps = gen_mipmaps;
                                    s.enable_compression = compress;
                                  }),
                     TextureType::D2);
      return;
    }
    // The extension test is case-sensitive: only a file ending in exactly .ktx2 is loaded as a
    // ready cube.
    case TextureType::Skybox: load_sky_file(loading, texture, path, srgb, joined.extension() == ".ktx2"); return;
  }
}

/// A generated sky: `faces` of W × W, stacked in a W × H image with H = 6W.
void store_sky(Loading& loading, std::vector<std::byte> faces, std::uint32_t width, std::uint32_t height) {
  std::expected<Image, std::string> cube = create_cube_image(std::move(faces), width, height);
  // On failure nothing is inserted, so a sky stored by an earlier entry stays in place.
  if (!cube) {
    TARVEN_LOG_ERROR(texture_log_target, "{}", cube.error());
    return;
  }
  loading.insert("skybox", loading.server.add(std::move(*cube)), TextureType::Skybox);
}

/// Whether a sky of this size makes six square faces; logs when not.
bool sky_fits(std::uint32_t width, std::uint32_t height) {
  // A width of 512 needs a height of 3072. The range test stands first and bounds the face side,
  // and thereby the memory the six faces take.
  if (width >= 1 && width <= max_generated_side && std::uint64_t(width) * 6 == height) return true;
  TARVEN_LOG_ERROR(texture_log_target, "Failed to reinterpret skybox image as array texture for cubemap");
  return false;
}

/// Whether a generated 2-D texture of this size can be made; warns when not.
bool d2_fits(const std::string& name, std::uint32_t width, std::uint32_t height, std::uint32_t min_side) {
  // A zero side is a warning, while a size outside the limits is an error; in both cases the
  // caller makes no pixels.
  if (width == 0 || height == 0) {
    TARVEN_LOG_WARN(texture_log_target, "Skipping generated texture '{}': width and height must be non-zero", name);
    return false;
  }
  if (width < min_side || height < min_side || width > max_generated_side || height > max_generated_side) {
    TARVEN_LOG_ERROR(texture_log_target, "Skipping generated texture '{}' of {}x{}: each side must be {} to {}", name,
                     width, height, min_side, max_generated_side);
    return false;
  }
  return true;
}

// Expects pixels whose size d2_fits has accepted, and takes over the buffer.
void store_d2(Loading& loading, const std::string& name, const Texture& texture, const BuildinAttr& attr,
              std::vector<std::byte> pixels, std::uint32_t width, std::uint32_t height) {
  // The mark goes on before the image is built, so the pixels handed to the mip and compression
  // step already contain it.
  apply_mark(pixels, attr, width, height);
  loading.insert(
      name,
      loading.server.add(store_generated_d2(std::move(pixels), width, height, texture.compress, texture.gen_mipmaps)),
      texture.type_);
}

/// Gradient and flat sources: a 2-D texture or a sky.
template <class D2Pixels, class SkyFaces>
void load_shaded(Loading& loading, const std::string& name, const Texture& texture, const BuildinAttr& attr,
                 D2Pixels d2_pixels, SkyFaces sky_faces) {
  // The checks below see the narrowed sizes, and the same values go to the rasteriser, so what is
  // checked is what gets allocated.
  const auto width = tarven_utils::saturating_cast<std::uint32_t>(attr.width);
  const auto height = tarven_utils::saturating_cast<std::uint32_t>(attr.height);
  // The two callables differ in shape: d2_pixels takes width and height, sky_faces just the side
  // of a face, since sky_fits has established that height is 6 × width. Any other texture type is
  // logged and skipped.
  if (texture.type_ == TextureType::D2) {
    if (d2_fits(name, width, height, 1))
      store_d2(loading, name, texture, attr, d2_pixels(attr, width, height), width, height);
  } else if (texture.type_ == TextureType::Skybox) {
    if (sky_fits(width, height)) store_sky(loading, sky_faces(attr, width), width, height);
  } else {
    TARVEN_LOG_ERROR(texture_log_target, "Do not support Gradient env map");
  }
}

// Ignores texture.type_ when choosing what to paint: the result is a 2-D image, stored with
// whatever type the entry names.
void load_checker(Loading& loading, const std::string& name, const Texture& texture, const BuildinAttr& attr) {
  const auto width = tarven_utils::saturating_cast<std::uint32_t>(attr.width);
  const auto height = tarven_utils::saturating_cast<std::uint32_t>(attr.height);
  // Below two pixels a side has no second half.
  if (d2_fits(name, width, height, 2))
    store_d2(loading, name, texture, attr, rasterise_checker(attr, width, height), width, height);
}

// Creates an image for a texture whose size follows from the description and the instance count,
// and keeps its layout entry in dynamic_textures under the same name as the handle.
void load_dynamic(Loading& loading, const std::string& name, const Texture& texture,
                  const visuals::DynamicTextureDesc& desc) {
  if (desc.width == 0 || desc.height == 0) {
    TARVEN_LOG_WARN(texture_log_target, "Skipping Dynamic texture '{}': width and height must be non-zero", name);
    return;
  }
  // Checks one description's own size against the atlas limit, before a layout is computed from
  // it.
  if (desc.width > max_atlas_side || desc.height > max_atlas_side) {
    TARVEN_LOG_ERROR(texture_log_target, "Skipping Dynamic texture '{}': {}x{} exceeds max {}", name, desc.width,
                     desc.height, max_atlas_side);
    return;
  }
  const bool srgb = texture.color_space == visuals::ColorSpace::Srgb;
  DynamicTextureLayout layout = dynamic_texture_layout(name, desc, srgb, loading.instance_count);
  // The handle goes into the entry first, then is copied to `handles`; moving the entry has to
  // come last, because it takes the handle with it.
  layout.entry.image = loading.server.add(create_dynamic_image(layout.image_width, layout.image_height, srgb));
  loading.insert(name, layout.entry.image, texture.type_);
  loading.out.dynamic_textures.insert_or_assign(name, std::move(layout.entry));
}

}  // namespace

// The map visits names in sorted order, so the outcome for the shared fixed names depends on the
// entries' names, not on the order in which they were written.
LoadedTextures load_textures(const std::map<std::string, Texture>& textures, asset::AssetServer& asset_server,
                             const asset::AssetPath& base_path, std::uint32_t instance_count) {
  LoadedTextures out;
  // Made from the whole catalogue before the loop, because load_file must know for an entry
  // whether it is the chosen one, whatever its place in the order.
  const EnvironmentChoice environment = choose_environment(textures);
  Loading loading{out, asset_server, base_path, environment, instance_count};
  for (const auto& [name, texture] : textures) {
    // Names in the map are unique, so this can be true only for a fixed name stored by an earlier
    // entry: if `a` is a sky, a later entry called skybox is skipped.
    if (out.handles.contains(name)) continue;
    std::visit(
        [&](const auto& source) {
          using S = std::decay_t<decltype(source)>;
          // if constexpr is required here: `value` has a different type in different alternatives,
          // and a plain if would have to compile every branch for each of them.
          if constexpr (std::is_same_v<S, visuals::TextureFile>) {
            load_file(loading, name, texture, source.value);
          } else if constexpr (std::is_same_v<S, visuals::TextureGradient>) {
            load_shaded(loading, name, texture, source.value, rasterise_gradient, gradient_sky_faces);
          } else if constexpr (std::is_same_v<S, visuals::TextureChecker>) {
            load_checker(loading, name, texture, source.value);
          } else if constexpr (std::is_same_v<S, visuals::TextureFlat>) {
            load_shaded(loading, name, texture, source.value, rasterise_flat, flat_sky_faces);
          } else {
            // Takes whichever alternative is left, so a new kind of source needs its own branch
            // above this one.
            load_dynamic(loading, name, texture, source.value);
          }
        },
        static_cast<const visuals::TextureSource::variant&>(texture.source));
  }
  return out;
}

}  // namespace render_toolkit::io::texture
