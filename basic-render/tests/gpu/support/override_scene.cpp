/*
 * Sets up scenes for the override tests, advances frames until their pipelines can be used, and
 * copies the results back from the GPU. Spawning happens in the main world, while readiness and
 * read-back look into the render world, reached through asset ids or through `twin`. The order is
 * plug-ins, spawning, render_overrides, then reading: before that point the images may not have
 * been drawn.
 */
#include "override_scene.hpp"

#include <cmath>
#include <cstring>

#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework_testing/render_app.hpp"

namespace basic_render_test {

using namespace app_framework;
using namespace basic_render;

void add_override_plugins(app::App& app) {
  app.add_plugins(transform::TransformPlugin{});
  app.add_plugins(pbr::PbrPlugin{});
  app.add_plugins(OverrideCorePlugin{});
  // Looked up after PbrPlugin is added, since the resource has to exist by then.
  app.world().resource<pbr::AmbientLight>().brightness = 0.0f;
}

render::Projection perspective(float near) {
  // 0.7853982 is π/4, the 45° vertical field.
  return render::Projection{render::PerspectiveProjection{0.7853982f, near, 100.0f}};
}

OverrideCamera spawn_override_camera(app::App& app, const Eigen::Vector3f& eye, CameraRenderMode mode,
                                     render::Projection projection, ViewResolveKey key) {
  auto& images = app.world().resource<asset::Assets<image::Image>>();
  OverrideCamera out;
  out.target = app_framework_testing::add_target_image(app, side, side);
  // The format has to agree with the element type used for reading: R32Uint for read_ids, and
  // R32Float for read_depth.
  out.ids = images.add(image::Image::render_target(side, side, render::TextureFormat::R32Uint));
  out.depth = images.add(image::Image::render_target(side, side, render::TextureFormat::R32Float));
  render::Camera camera;
  camera.target = render::ImageTarget{out.target, 1.0f};
  camera.clear_color = render::LinearRgba{0, 0, 0, 1};
  transform::Transform pose;
  pose.translation = eye;
  // With tonemapping, dithering and exposure neutral, an unlit colour reaches the target
  // unchanged. The tests rely on this when they compare exact bytes, such as 255 for a red of 1.
  out.entity = app.world().spawn(camera, render::Camera3d{}, pose, projection, render::Tonemapping::None,
                                 render::DebandDither::Disabled, render::Exposure::from_multiplier(1.0f),
                                 OverridePass{out.ids, out.depth, side, side}, mode, key);
  return out;
}

ecs::Entity spawn_unlit(app::App& app, mesh::Mesh m, const Eigen::Vector3f& color, const Eigen::Vector3f& translation,
                        float rotation) {
  // A fresh mesh and material per call, so a test can change one object's material without
  // touching another's.
  pbr::StandardMaterial material = pbr::StandardMaterial::from_color({color.x(), color.y(), color.z(), 1.0f});
  material.unlit = true;
  auto mesh_handle = app.world().resource<asset::Assets<mesh::Mesh>>().add(std::move(m));
  auto material_handle = app.world().resource<asset::Assets<pbr::StandardMaterial>>().add(std::move(material));
  transform::Transform pose;
  pose.translation = translation;
  pose.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(rotation, Eigen::Vector3f::UnitX()));
  return app.world().spawn(mesh::Mesh3d{mesh_handle}, pbr::MeshMaterial3d<pbr::StandardMaterial>{material_handle}, pose);
}

namespace {

bool ready(ecs::World& render, render::CachedPipelineId id) {
  return render::pipeline_cache(render).status(id) == render::PipelineStatus::Ready;
}

bool all_ready(ecs::World& render) {
  const auto& stats = render.resource<pbr::PbrRenderStats>();
  // Nothing queued counts as not ready, because the first frames may not have reached the draw
  // stage. A scene that never queues a mesh therefore makes render_overrides return false.
  if (stats.queued_items == 0 || stats.skipped_items != 0) return false;
  for (const auto& [view, entities] : render.resource<SpecializedOverridePipelineCache>().views)
    for (const auto& [entity, id] : entities)
      if (!ready(render, id)) return false;
  for (const auto& [view, id] : render.resource<OverrideDepthPipelineIds>().views)
    if (!ready(render, id)) return false;
  // Both sets are checked whichever one the cameras use, so a test can switch `hdr` without
  // meeting a pipeline that is still being made.
  const auto& resolve = render.resource<PostResolvePassPipeline>();
  for (const auto& [format, set] : resolve.ldr_pipelines)
    for (auto id : set)
      if (!ready(render, id)) return false;
  for (auto id : resolve.hdr_pipelines)
    if (!ready(render, id)) return false;
  return true;
}

// Gives an empty vector when the image has no GPU copy, which callers notice by its size. T must
// be as wide as a texel: 64 · 64 · 4 = 16384 bytes become 4096 values. The bytes are copied with
// memcpy, so their alignment does not matter.
template <class T>
std::vector<T> read_image(app::App& app, const asset::Handle<image::Image>& image) {
  ecs::World& render = render::render_app(app).world();
  const render::GpuImage* gpu = render.resource<render::RenderAssets<render::GpuImage>>().get(image.id());
  if (!gpu) return {};
  const std::vector<std::byte> bytes = render::read_texture(render::render_device(render), gpu->texture);
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

}  // namespace

bool render_overrides(app::App& app) {
  ecs::World& render = render::render_app(app).world();
  // Two frames first, so that readiness is judged on views that were specialised.
  app.update();
  // The loops in all_ready pass trivially over empty maps, so without these frames an override
  // that has not been seen yet could count as ready.
  app.update();
  if (!app_framework_testing::update_until(app, [&] { return all_ready(render); })) return false;
  // Draws one whole frame with all pipelines ready. The state is checked again afterwards because
  // that frame may itself have asked for new ones.
  app.update();
  return all_ready(render);
}

std::vector<std::uint32_t> read_ids(app::App& app, const OverrideCamera& camera) {
  return read_image<std::uint32_t>(app, camera.ids);
}
std::vector<float> read_depth(app::App& app, const OverrideCamera& camera) {
  return read_image<float>(app, camera.depth);
}

// Takes the point from world to view to clip space, divides by w, and flips y because rows count
// downwards. For an eye at z = 4 and p = (1, 0, 0.6), x is 2.414 / 3.4 = 0.71, so the column is
// floor(0.855 · 64) = 54 and the row 32. The point must be in front of the camera, and the
// camera's GlobalTransform must be up to date, so call it after an update.
Eigen::Vector2i pixel_of(app::App& app, const OverrideCamera& camera, const Eigen::Vector3f& p) {
  const auto& world = app.world();
  const Eigen::Affine3f world_from_view = world.get<transform::GlobalTransform>(camera.entity)->affine;
  const Eigen::Matrix4f clip_from_view = world.get<render::Projection>(camera.entity)->clip_from_view(side, side);
  const Eigen::Vector4f clip = clip_from_view * (world_from_view.inverse() * p).homogeneous();
  const Eigen::Vector2f ndc = clip.head<2>() / clip.w();
  return {static_cast<int>(std::floor((ndc.x() * 0.5f + 0.5f) * side)),
          static_cast<int>(std::floor((0.5f - ndc.y() * 0.5f) * side))};
}

// The entity must already carry its RenderEntity, so the tests call this after frames have run.
ecs::Entity twin(app::App& app, ecs::Entity entity) { return app.world().get<render::RenderEntity>(entity)->id; }

}  // namespace basic_render_test
