#pragma once

// The 64 × 64 RGBA blue-noise tile that the SSGI shaders read by texel (tiled over the
// screen, shifted each frame): four independent void-and-cluster channels, made by
// shaders/ssgi/generate_blue_noise.py and built into the program.

#include <cstddef>
#include <span>
#include <string_view>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/asset_source.hpp"
#include "app_framework/image/image.hpp"

namespace render_toolkit::ssgi {

/// Where the tile lives in the "embedded" asset source.
inline constexpr std::string_view blue_noise_embedded_path = "render_toolkit/ssgi/blue_noise.png";

/// The PNG file's bytes.
std::span<const std::byte> blue_noise_png();

/// Adds the tile to the embedded asset source.
void embed_blue_noise(app_framework::asset::EmbeddedAssetRegistry& registry);

/// Loads the embedded tile through the scene-texture loader: linear, no mips, no
/// compression.
app_framework::asset::Handle<app_framework::image::Image> load_blue_noise(app_framework::asset::AssetServer& assets);

}  // namespace render_toolkit::ssgi
