/*
 * Wires batched cameras into the app: a main-world system points them at the Batch3d schedule, and
 * extraction rebuilds their render-world component each frame. Later in the frame, shadow marking
 * and the uniform systems read that component, matrices are written to two storage buffers, and
 * bind groups are then made over those buffers. The draw functions registered here use the
 * resulting offsets and groups.
 */
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/sync.hpp"
#include "basic_render/multi_view.hpp"
#include "multi_view_draw.hpp"
#include "multi_view_systems.hpp"

namespace basic_render {

using namespace app_framework;

void configure_batch_camera_render_graph(ecs::World& main) {
  // The schedule is compared through read access first, so mutable access is taken only for
  // cameras that still need the change.
  for (ecs::Entity entity : ecs::query<ecs::Entity, ecs::With<BatchedCamera>, ecs::With<render::Camera>>(main).entities())
    if (main.get<render::Camera>(entity)->schedule != Batch3d)
      main.get_mut<render::Camera>(entity).value()->schedule = std::string(Batch3d);
}

void extract_batch_cameras(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  // Last frame's components go first, so a camera that has lost its BatchedCamera since then is no
  // longer drawn as a batched view.
  for (ecs::Entity twin : ecs::query<ecs::Entity, ecs::With<ExtractedBatchCamera>>(render).entities())
    render.remove<ExtractedBatchCamera>(twin);
  for (auto [camera, projection, twin] :
       ecs::query<std::tuple<BatchedCamera, render::Projection, render::RenderEntity>>(main).items()) {
    if (!render.is_alive(twin.id)) continue;
    // This counts tiles, not views. `prepare_batch_mesh_uniforms` takes it as the least number of
    // slots in a mesh's block: with 4 tiles, a mesh of 3 worlds gets one zero matrix as padding.
    render.resource<BatchSceneCount>().count = camera.physical_positions.size();
    // Projected for one tile, not the whole target, so the aspect ratio is the tile's. It is used
    // only when the camera carries no `clip_from_view`.
    const Eigen::Matrix4f own = projection.clip_from_view(static_cast<float>(camera.physical_size[0]),
                                                          static_cast<float>(camera.physical_size[1]));
    render.insert(twin.id, extract_batch_camera(camera, own));
  }
}

void MultiViewPlugin::build(app::App& app) {
  app.add_plugins(render::ExtractComponentPlugin<BatchedTransform>{});
  app.schedule(app::PostUpdate)
      .add_systems(app::system("basic_render::configure_batch_camera_render_graph", &configure_batch_camera_render_graph));
  app::SubApp* sub = app.find_sub_app(render::RenderApp);
  if (!sub) return;
  // Batch3d runs the framework's 3-D view phases that batched cameras use, in order.
  app::Schedule& batch = sub->schedule(Batch3d);
  // Starts at 1 because each set is ordered after its predecessor, which chains the whole list.
  for (std::size_t i = 1; i < std::size(batch_3d_sets); ++i)
    batch.configure_set(app::set(std::string(batch_3d_sets[i])).after(std::string(batch_3d_sets[i - 1])));
  // Without a device the schedule order above still stands, but the buffers, draw functions and
  // systems below are left out.
  if (!render::find_render_device(sub->world())) return;
  ecs::World& render = sub->world();
  render::RenderDevice& device = render::render_device(render);
  // Views and meshes share this shape: one read-only storage buffer for the vertex stage, whose
  // dynamic offset selects an entity's block. The shader finds slot h inside the block itself.
  const auto layout = [&](std::string label) {
    return render::BindGroupLayout::create(
        device, std::move(label),
        {{0, render::ShaderStages::Vertex, render::StorageBufferBinding{.read_only = true, .has_dynamic_offset = true}}});
  };
  render.insert_resource(BatchRenderPipeline{layout("batch_view_uniform_layout"), layout("batch_mesh_uniform_layout"),
                                             {"basic_render/multi_view/batch_render", "batch_vertex", {}}});
  // Slots 64 bytes apart, or one device alignment when that is larger.
  constexpr std::uint32_t usage = render::BufferUsage::Storage;
  // The shader steps through slots by this stride, sent as a count of vec4s: 64 bytes make 4, 256
  // bytes make 16.
  const std::uint64_t stride = batch_uniform_stride(render::offset_alignment(device, usage));
  render.insert_resource(BatchViewUniformBuffer{render::DynamicUniformBuffer(device, "", stride, usage)});
  render.insert_resource(BatchMeshUniformBuffer{render::DynamicUniformBuffer(device, "", stride, usage)});
  render.init_resource<BatchSceneCount>();
  register_batch_draw_functions(render);

  sub->schedule(render::ExtractSchedule)
      .add_systems(app::system("basic_render::extract_batch_cameras", &extract_batch_cameras).after("extract_cameras"));
  app::Schedule& frame = sub->schedule(render::Render);
  const auto in = [](std::string_view set) { return std::string(set); };
  // Needs the extracted cameras, since it visits only views that have an ExtractedBatchCamera.
  frame.add_systems(app::system("basic_render::mark_batched_view_shadow_receivers", &mark_batched_view_shadow_receivers)
                        .in_set(in(render::RenderSet::Queue)));
  frame.add_systems(app::system("basic_render::prepare_batch_view_uniforms", &prepare_batch_view_uniforms)
                        .in_set(in(render::RenderSet::PrepareResources)));
  frame.add_systems(app::system("basic_render::prepare_batch_mesh_uniforms", &prepare_batch_mesh_uniforms)
                        .in_set(in(render::RenderSet::PrepareResources)));
  // Bind groups come after the uniforms: `matrix_group` returns null while a buffer is unwritten,
  // and the mesh window is sized by the `slots_per_mesh` set there.
  frame.add_systems(app::system("basic_render::prepare_batch_view_bindgroup", &prepare_batch_view_bindgroup)
                        .in_set(in(render::RenderSet::PrepareBindGroups)));
  frame.add_systems(app::system("basic_render::prepare_batch_mesh_bindgroup", &prepare_batch_mesh_bindgroup)
                        .in_set(in(render::RenderSet::PrepareBindGroups)));
}

}  // namespace basic_render
