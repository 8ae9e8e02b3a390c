#pragma once

// The texture, default view and sampler of an image asset, made in the render world.

#include <cstdint>
#include <expected>
#include <memory>

#include "app_framework/ecs/world.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/texture.hpp"

namespace app_framework::render {

struct GpuImage {
  using SourceAsset = image::Image;

  std::shared_ptr<Texture> texture;
  std::shared_ptr<TextureView> view;
  std::shared_ptr<Sampler> sampler;

  /// Waits (retries) until the render world has a device; fails on pixels that do not
  /// match the image's size.
  static std::expected<GpuImage, PrepareAssetError> prepare_asset(const image::Image& image, ecs::World& render);
  static std::uint32_t asset_usage(const image::Image& image) { return image.asset_usage; }
  static void drop_main_world_data(image::Image& image) { std::vector<std::byte>().swap(image.data); }
};

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::GpuImage, "app_framework::render::GpuImage");
