#include "gui_render.hpp"

#include <cstring>
#include <vector>

#include <imgui.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/view.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::gui {

namespace {

using namespace render;

struct GuiDrawCommand {
  ImVec4 clip;
  /// The image the command samples; none draws nothing.
  std::optional<asset::AssetId<image::Image>> image;
  std::uint32_t first_index = 0, index_count = 0;
  std::int32_t vertex_offset = 0;
};

/// A context's draw data, copied to the camera's twin in the render world.
struct ExtractedGui {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<GuiDrawCommand> commands;
  ImVec2 display_pos, display_size, framebuffer_scale;
};

struct GuiPipeline {
  std::shared_ptr<BindGroupLayout> layout;
  std::shared_ptr<Sampler> sampler;
  SpecializedPipelines<TextureFormat> pipelines;
};

struct PushConstants {
  float scale[2];
  float translate[2];
  std::uint32_t srgb_target;
};

/// Whether the target holds linear light: an sRGB one (encoded again on write) or a
/// float one (a 3-D camera's high-dynamic-range main texture, encoded when written out).
bool holds_linear(TextureFormat format) {
  return format == TextureFormat::Rgba8UnormSrgb || format == TextureFormat::Bgra8UnormSrgb ||
         format == TextureFormat::Rgba16Float || format == TextureFormat::Rgba32Float;
}

void extract_gui(ecs::World& render) {
  ecs::World& main = *render.resource<MainWorld>().world;
  for (ecs::Entity twin : ecs::query<ecs::Entity, ecs::With<ExtractedGui>>(render).entities())
    render.remove<ExtractedGui>(twin);
  const auto* textures = main.get_resource<GuiUserTextures>();
  const auto* images = main.get_resource<asset::Assets<image::Image>>();
  if (!textures || !images) return;
  for (auto [context, camera, twin] : ecs::query<std::tuple<GuiContext, Camera, RenderEntity>>(main).items()) {
    ImDrawData* data = context.draw_data();
    if (!camera.is_active || !data || !data->Valid || !render.is_alive(twin.id)) continue;
    ExtractedGui out{{}, {}, {}, data->DisplayPos, data->DisplaySize, data->FramebufferScale};
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList& list = *data->CmdLists[l];
      const auto base_vertex = static_cast<std::int32_t>(out.vertices.size());
      const auto base_index = static_cast<std::uint32_t>(out.indices.size());
      out.vertices.insert(out.vertices.end(), list.VtxBuffer.begin(), list.VtxBuffer.end());
      out.indices.insert(out.indices.end(), list.IdxBuffer.begin(), list.IdxBuffer.end());
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback) continue;  // no callbacks are drawn
        const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
        out.commands.push_back({cmd.ClipRect, textures->image_for(id, *images), base_index + cmd.IdxOffset,
                                cmd.ElemCount, base_vertex + static_cast<std::int32_t>(cmd.VtxOffset)});
      }
    }
    render.insert(twin.id, std::move(out));
  }
}

std::shared_ptr<Buffer> upload(RenderDevice& device, const char* label, std::uint32_t usage, const void* data,
                               std::size_t bytes) {
  auto buffer = Buffer::create(device, {label, std::max<std::uint64_t>(bytes, 4), usage | BufferUsage::MapWrite});
  std::memcpy(buffer->mapped().data(), data, bytes);
  return buffer;
}

void draw_gui(ecs::World& render) {
  const auto* current = render.get_resource<CurrentView>();
  if (!current) return;
  const ExtractedGui* gui = render.get<ExtractedGui>(current->entity);
  const ViewTarget* target = render.get<ViewTarget>(current->entity);
  if (!gui || !target || gui->indices.empty() || gui->display_size.x <= 0 || gui->display_size.y <= 0) return;
  RenderDevice& device = render_device(render);
  GuiPipeline& gp = render.resource<GuiPipeline>();
  const std::shared_ptr<TextureView>& view = target->main_texture_view();
  const TextureFormat format = target->main_texture_format();
  const CachedPipelineId id = gp.pipelines.specialize(pipeline_cache(render), format, [&](TextureFormat f) {
    RenderPipelineDescriptor d;
    d.label = "gui";
    d.layout = {{gp.layout}, PushConstantRange{ShaderStages::Vertex | ShaderStages::Fragment, sizeof(PushConstants)}};
    d.vertex = ShaderSource{"app_framework/gui/gui", "gui_vertex", {}};
    d.vertex_buffers = {{sizeof(ImDrawVert), VertexStepMode::Vertex,
                         {{VertexFormat::Float32x2, offsetof(ImDrawVert, pos), 0},
                          {VertexFormat::Float32x2, offsetof(ImDrawVert, uv), 1},
                          {VertexFormat::Unorm8x4, offsetof(ImDrawVert, col), 2}}}};
    d.fragment = ShaderSource{"app_framework/gui/gui", "gui_fragment", {}};
    d.targets = {ColorTargetState{f, BlendMode::Alpha}};
    return d;
  });
  auto pipeline = pipeline_cache(render).block_on(id);
  if (!pipeline) tarven_utils::fault(pipeline.error().message());
  const auto& gpu_images = render.resource<RenderAssets<GpuImage>>();
  const float width = static_cast<float>(view->width()), height = static_cast<float>(view->height());
  // Logical display pixels to clip space in a pass whose viewport puts clip +Y at the top:
  // x_clip = 2 (x − pos_x) / size_x − 1,  y_clip = 1 − 2 (y − pos_y) / size_y.
  const PushConstants push{{2.0f / gui->display_size.x, -2.0f / gui->display_size.y},
                           {-1.0f - 2.0f * gui->display_pos.x / gui->display_size.x,
                            1.0f + 2.0f * gui->display_pos.y / gui->display_size.y},
                           holds_linear(format) ? 1u : 0u};
  auto vertices = upload(device, "gui vertices", BufferUsage::Vertex, gui->vertices.data(),
                         gui->vertices.size() * sizeof(ImDrawVert));
  auto indices = upload(device, "gui indices", BufferUsage::Index, gui->indices.data(),
                        gui->indices.size() * sizeof(ImDrawIdx));
  RenderPass pass = command_encoder(render).begin_render_pass({"gui", {{view, std::nullopt, true}}, std::nullopt});
  pass.set_pipeline(*pipeline);
  pass.set_push_constants(0, std::as_bytes(std::span(&push, 1)));
  pass.set_vertex_buffer(0, vertices);
  pass.set_index_buffer(indices, sizeof(ImDrawIdx) == 2 ? IndexFormat::Uint16 : IndexFormat::Uint32);
  pass.set_viewport(0, 0, width, height);
  const float sx = width / gui->display_size.x, sy = height / gui->display_size.y;
  for (const GuiDrawCommand& cmd : gui->commands) {
    if (!cmd.image || cmd.index_count == 0) continue;
    const GpuImage* image = gpu_images.get(*cmd.image);
    if (!image) continue;
    // The clip rectangle in the target's pixels, inside it.
    const float x0 = std::fmax((cmd.clip.x - gui->display_pos.x) * sx, 0.0f);
    const float y0 = std::fmax((cmd.clip.y - gui->display_pos.y) * sy, 0.0f);
    const float x1 = std::fmin((cmd.clip.z - gui->display_pos.x) * sx, width);
    const float y1 = std::fmin((cmd.clip.w - gui->display_pos.y) * sy, height);
    if (x1 <= x0 || y1 <= y0) continue;
    pass.set_scissor_rect(static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                          static_cast<std::uint32_t>(x1 - static_cast<std::int32_t>(x0)),
                          static_cast<std::uint32_t>(y1 - static_cast<std::int32_t>(y0)));
    pass.set_bind_group(0, BindGroup::create(device, "gui texture", gp.layout, {{0, image->view}, {1, gp.sampler}}));
    pass.draw_indexed(cmd.index_count, 1, cmd.first_index, cmd.vertex_offset);
  }
  pass.end();
}

}  // namespace

void add_gui_rendering(app::App& app) {
  app::SubApp* sub = app.find_sub_app(RenderApp);
  if (!sub || !find_render_device(sub->world())) return;
  RenderDevice& device = render_device(sub->world());
  GuiPipeline gp;
  gp.layout = BindGroupLayout::create(device, "gui",
                                      {{0, ShaderStages::Fragment, SampledTextureBinding{}},
                                       {1, ShaderStages::Fragment, SamplerBinding{}}});
  SamplerDescriptor sampler;
  sampler.label = "gui";
  sampler.mag_filter = sampler.min_filter = FilterMode::Linear;
  gp.sampler = Sampler::create(device, sampler);
  sub->world().insert_resource(std::move(gp));
  sub->schedule(ExtractSchedule).add_systems(app::system("extract_gui", &extract_gui));
  sub->schedule("CameraRender").add_systems(app::system("draw_gui", &draw_gui));
  // A 3-D camera's UI goes over its finished picture: after the upscaling, before the
  // camera driver writes the main texture out.
  sub->schedule(Core3d).add_systems(app::system("draw_gui", &draw_gui).after(std::string(Core3dSet::Upscale)));
}

}  // namespace app_framework::gui
