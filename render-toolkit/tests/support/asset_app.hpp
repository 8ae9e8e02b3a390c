#pragma once

// An app that loads assets from a folder through the engine's image loader and
// MipTextureLoader, updated until loads settle.

#include <chrono>
#include <filesystem>
#include <thread>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "render_toolkit/io/mip_texture_loader.hpp"

namespace render_toolkit_test {

inline void add_texture_loading(app_framework::app::App& app, const std::filesystem::path& folder) {
  app_framework::asset::AssetPlugin assets;
  assets.file_path = folder;
  app_framework::image::ImagePlugin images;
  images.default_sampler.label = "the default";
  app.add_plugins(assets).add_plugins(images);
  render_toolkit::io::texture::register_mip_texture_loader(app);
}

/// The load's state once it has settled (2,000 frames at most).
inline app_framework::asset::LoadState settle(app_framework::app::App& app,
                                              const app_framework::asset::Handle<app_framework::image::Image>& handle) {
  for (int i = 0; i < 2000; ++i) {
    app.update();
    const app_framework::asset::LoadState state =
        app.world().resource<app_framework::asset::AssetServer>().load_state(handle);
    if (state.is_loaded() || state.is_failed()) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

}  // namespace render_toolkit_test
