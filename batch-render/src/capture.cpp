// Captures of the batch outputs: colour images through the framework's screenshots,
// depth images (which screenshots do not take) copied out here and written as grey
// PNGs, scaled so that the largest finite depth is white; where nothing was drawn
// (infinitely far) is white too.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "batch_render/plugin.hpp"
#include "batch_systems.hpp"

namespace batch_render {

using namespace app_framework;

// Scales by the largest finite value: depths 1, 2 and 4 give levels 0.25, 0.5 and 1, so greys 64,
// 128 and 255.
image::Image depth_picture(std::span<const float> depth, std::uint32_t width, std::uint32_t height) {
  float largest = 0.0f;
  for (float d : depth)
    if (std::isfinite(d)) largest = std::max(largest, d);
  image::Image picture = image::Image::render_target(width, height, render::TextureFormat::Rgba8Unorm);
  picture.data.resize(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < depth.size() && i * 4 < picture.data.size(); ++i) {
    const float d = depth[i];
    // With no finite depth above zero there is nothing to divide by, and the whole picture turns
    // white. NaN counts as not finite and is white too; a negative depth clamps to black.
    const float level = !std::isfinite(d) || largest <= 0.0f ? 1.0f : std::clamp(d / largest, 0.0f, 1.0f);
    const auto grey = static_cast<std::byte>(std::lround(level * 255.0f));
    picture.data[i * 4] = picture.data[i * 4 + 1] = picture.data[i * 4 + 2] = grey;
    picture.data[i * 4 + 3] = std::byte{255};
  }
  return picture;
}

void export_images(const ecs::Trigger<CaptureImagesEvent>& trigger, ecs::Commands& commands) {
  const std::filesystem::path directory = trigger.event.directory;
  // The work is queued because spawning and resource access need the world itself. The directory
  // is captured by value, so the command doesn't depend on the trigger outliving this call.
  commands.push("batch_render::export_images", [directory](ecs::World& main) -> ecs::CommandResult {
    const auto& images = main.resource<BatchRenderOutputs>().images;
    auto& depth = main.init_resource<PendingDepthCaptures>();
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (images[i].color) {
        const ecs::Entity shot = main.spawn(render::Screenshot{render::ImageTarget{*images[i].color, 1.0f}});
        // The observer is bound to this one screenshot entity, so each colour image reaches its
        // own numbered path.
        ecs::observe<render::ScreenshotCaptured>(main, shot,
                                                 render::save_to_disk(directory / fmt::format("screen_shot_color_{}.png", i)));
      }
      // Appended, so requests from several events before the next extraction add up.
      if (images[i].depth)
        depth.captures.push_back({*images[i].depth, directory / fmt::format("screen_shot_depth_{}.png", i)});
    }
    return {};
  });
}

void extract_depth_captures(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  const auto* pending = main.get_resource<PendingDepthCaptures>();
  if (!pending || pending->captures.empty()) return;
  auto& waiting = render.init_resource<PendingDepthCaptures>().captures;
  // Appended behind captures still waiting for their GPU image from earlier frames; the main list
  // is cleared afterwards so that no request is taken over twice.
  waiting.insert(waiting.end(), pending->captures.begin(), pending->captures.end());
  main.resource<PendingDepthCaptures>().captures.clear();
}

void capture_depth_images(ecs::World& render) {
  if (!render.contains_resource<PendingDepthCaptures>()) return;
  PendingDepthCaptures* pending = &render.resource<PendingDepthCaptures>();
  const auto& gpu_images = render.resource<render::RenderAssets<render::GpuImage>>();
  std::vector<PendingDepthCaptures::Capture> later;
  for (auto& capture : pending->captures) {
    const render::GpuImage* gpu = gpu_images.get(capture.image.id());
    if (!gpu) {
      later.push_back(std::move(capture));  // not on the GPU yet
      continue;
    }
    // Copied on the frame's encoder after the cameras, written once the frame finished.
    const std::uint32_t width = gpu->texture->width(), height = gpu->texture->height();
    // One 32-bit float per texel: a 256 × 256 image needs 1024 bytes a row and 262144 in all.
    auto staging = render::Buffer::create(render::render_device(render),
                                          {"depth capture", std::uint64_t{width} * height * 4, render::BufferUsage::MapRead});
    render::CommandEncoder& encoder = render::command_encoder(render);
    encoder.copy_texture_to_buffer({gpu->texture, 0, 0, 0, 0}, {staging, 0, width * 4, 0}, {width, height, 1});
    encoder.prepare_host_read(staging);
    // The callback shares ownership of the staging buffer, which keeps it alive until the frame is
    // done, and copies the path because the capture list is replaced below.
    render.resource<render::RenderContext>().on_frame_done.push_back([staging, path = capture.path, width, height] {
      const auto bytes = staging->mapped();
      std::vector<float> depth(bytes.size() / sizeof(float));
      std::memcpy(depth.data(), bytes.data(), depth.size() * sizeof(float));
      render::write_png(path, depth_picture(depth, width, height));
    });
  }
  // Only captures without a GPU image stay, to be tried again on the next run.
  pending->captures = std::move(later);
}

}  // namespace batch_render
