/*
 * Turns a camera's render target number into something the renderer can draw to. A number that
 * decodes to a size gets a new sRGB image asset of that size, and one that does not falls back to
 * a window. The bool in the result tells the caller which of the two it got.
 */
#include "tarvenapp/visual/camera/render_target.hpp"

#include "tarvensim/plugins/camera/render_target.hpp"

namespace tarvenapp::visual::camera {

namespace af = app_framework;

std::pair<af::render::RenderTarget, bool> create_camera_render_target(std::uint64_t target,
                                                                      af::asset::Assets<af::image::Image>& images,
                                                                      std::optional<af::ecs::Entity> window) {
  const auto size = tarvensim::plugins::camera::decode_render_target(target);
  // With no window given, the target carries kNoWindow and the flag is still true, so callers
  // treat the camera as a window camera.
  if (!size) return {af::render::WindowTarget{window.value_or(kNoWindow)}, true};
  af::image::Image image =
      af::image::Image::render_target(size->width, size->height, af::render::TextureFormat::Rgba8UnormSrgb);
  image.asset_usage = af::image::RenderAssetUsages::Both;
  // The handle is reserved before the insert because its id keys the asset and the handle itself
  // then moves into the target.
  af::asset::Handle<af::image::Image> handle = images.reserve_handle();
  images.insert(handle.id(), std::move(image));
  return {af::render::ImageTarget{std::move(handle), 1.0f}, false};
}

}  // namespace tarvenapp::visual::camera
