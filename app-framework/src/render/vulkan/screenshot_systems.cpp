// Screenshots across the two worlds:
//   extract_screenshots  (ExtractSchedule)  a PendingScreenshot on the twin of each new request
//   capture_screenshots  (Render, after the cameras)  copies each target into a read-back
//                        buffer in the frame's commands; the frame's completion hands the
//                        pixels to the channel
//   deliver_screenshots  (main world, First)  triggers ScreenshotCaptured on the request and despawns it
#include "screenshot_systems.hpp"

#include <algorithm>
#include <utility>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "tarven_log/log.hpp"

namespace app_framework::render {

namespace {

/// On the twin: the request and its origin; `requested` once its copy is recorded.
struct PendingScreenshot {
  ecs::Entity origin;
  RenderTarget target;
  bool requested = false;
};

/// RGBA8 pixels of an 8-bit RGBA or BGRA target.
std::optional<image::Image> to_rgba8(TextureFormat format, std::uint32_t width, std::uint32_t height,
                                     std::span<const std::byte> bytes) {
  const bool bgra = format == TextureFormat::Bgra8Unorm || format == TextureFormat::Bgra8UnormSrgb;
  const bool rgba = format == TextureFormat::Rgba8Unorm || format == TextureFormat::Rgba8UnormSrgb;
  if (!bgra && !rgba) return std::nullopt;
  image::Image out;
  out.width = width;
  out.height = height;
  out.format = format == TextureFormat::Rgba8UnormSrgb || format == TextureFormat::Bgra8UnormSrgb
                   ? TextureFormat::Rgba8UnormSrgb
                   : TextureFormat::Rgba8Unorm;
  out.data.assign(bytes.begin(), bytes.end());
  if (bgra)
    for (std::size_t i = 0; i + 3 < out.data.size(); i += 4) std::swap(out.data[i], out.data[i + 2]);
  return out;
}

}  // namespace

void extract_screenshots(ecs::World& render) {
  ecs::World& main = *render.resource<MainWorld>().world;
  for (auto [origin, shot, twin] : ecs::query<std::tuple<ecs::Entity, Screenshot, RenderEntity>>(main).items())
    if (render.is_alive(twin.id) && !render.has<PendingScreenshot>(twin.id))
      render.insert(twin.id, PendingScreenshot{origin, shot.target});
}

void capture_screenshots(ecs::World& render) {
  auto channel = render.resource<ScreenshotChannel>().captured;
  RenderDevice& device = render_device(render);
  for (ecs::Entity twin : ecs::query<ecs::Entity, ecs::With<PendingScreenshot>>(render).entities()) {
    PendingScreenshot& pending = *render.get_mut<PendingScreenshot>(twin).value();
    if (pending.requested) continue;
    const std::optional<ResolvedTarget> target = resolve_target(render, pending.target);
    if (!target) continue;  // not drawn yet: try next frame
    pending.requested = true;
    const Texture& texture = target->view->texture();
    const std::uint32_t mip = target->view->base_mip(), layer = target->view->base_layer();
    const std::uint32_t row = texture.width(mip) * bytes_per_texel(target->format);
    auto staging = Buffer::create(device, {"screenshot", std::uint64_t{row} * texture.height(mip), BufferUsage::MapRead});
    CommandEncoder& encoder = command_encoder(render);
    encoder.copy_texture_to_buffer({target->view->texture_ptr(), mip, 0, 0, layer}, {staging, 0, row, 0},
                                   {texture.width(mip), texture.height(mip), 1});
    encoder.prepare_host_read(staging);
    render.resource<RenderContext>().on_frame_done.push_back(
        [channel, staging, origin = pending.origin, format = target->format, width = texture.width(mip),
         height = texture.height(mip)] {
          std::optional<image::Image> image = to_rgba8(format, width, height, staging->mapped());
          if (!image) {
            TARVEN_LOG_ERROR("app_framework::render", "Screenshots of this target's format are not supported");
            return;
          }
          std::lock_guard lock(channel->mutex);
          channel->images.emplace_back(origin, std::move(*image));
        });
  }
}

void deliver_screenshots(ecs::World& main) {
  auto channel = main.resource<ScreenshotChannel>().captured;
  std::vector<std::pair<ecs::Entity, image::Image>> captured;
  {
    std::lock_guard lock(channel->mutex);
    captured = std::exchange(channel->images, {});
  }
  for (auto& [entity, image] : captured) {
    if (!main.is_alive(entity)) continue;
    ecs::trigger_targets(main, ScreenshotCaptured{std::move(image)}, entity);
    main.despawn(entity);
  }
}

}  // namespace app_framework::render
