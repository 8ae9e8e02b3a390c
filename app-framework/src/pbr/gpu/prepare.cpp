// Preparation: the standard material's bind group, the mesh instances' uniforms, the
// views' depth and prepass textures, and the mesh view groups.
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework/pbr/standard_material_traits.hpp"
#include "pbr_render.hpp"
#include "shadow_render.hpp"

namespace app_framework::pbr {

using namespace render;

// Binding 0 is the uniform block, 1 to 4 are the textures and 5 to 8 their samplers, so the
// texture at binding n is sampled with the sampler at n + 4. bind_group_entries must fill exactly
// these bindings.
std::vector<BindGroupLayoutEntry> MaterialTraits<StandardMaterial>::layout_entries() {
  std::vector<BindGroupLayoutEntry> entries{{0, ShaderStages::Fragment, UniformBufferBinding{}}};
  for (std::uint32_t i = 1; i <= 4; ++i) entries.push_back({i, ShaderStages::Fragment, SampledTextureBinding{}});
  for (std::uint32_t i = 5; i <= 8; ++i) entries.push_back({i, ShaderStages::Fragment, SamplerBinding{}});
  return entries;
}

// Builds the entries for one material, with the fallback image wherever it names no texture. The
// whole material is retried later if anything it needs is missing, so no half-filled group is ever
// returned.
std::expected<std::vector<BindGroupEntry>, PrepareAssetError> MaterialTraits<StandardMaterial>::bind_group_entries(
    const StandardMaterial& m, ecs::World& render) {
  const auto* fallback = render.get_resource<FallbackImages>();
  const auto* images = render.get_resource<RenderAssets<GpuImage>>();
  if (!fallback || !images) return std::unexpected(RetryNextUpdate{});
  std::vector<BindGroupEntry> entries;
  // The order here decides the binding numbers: base colour gets 1 and 5, emissive 2 and 6,
  // metallic-roughness 3 and 7, the normal map 4 and 8. Reordering it would swap textures without
  // any error, since all four have the same type.
  const std::optional<asset::Handle<image::Image>>* textures[] = {&m.base_color_texture, &m.emissive_texture,
                                                                  &m.metallic_roughness_texture, &m.normal_map_texture};
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::shared_ptr<TextureView> view = fallback->white;
    std::shared_ptr<Sampler> sampler = fallback->sampler;
    if (*textures[i]) {
      const GpuImage* gpu = images->get((*textures[i])->id());
      // A texture that is named but not on the GPU yet is not replaced by white; the material
      // waits, so it never shows up untextured for a few frames.
      if (!gpu) return std::unexpected(RetryNextUpdate{});
      view = gpu->view;
      sampler = gpu->sampler;
    }
    entries.push_back({1 + i, view});
    entries.push_back({5 + i, sampler});
  }
  RenderDevice& device = render_device(render);
  const StandardMaterialUniform uniform = standard_material_uniform(m);
  // Each preparation makes a new buffer holding the values as they are now, so a changed material
  // reaches the shader only when it is prepared again.
  auto buffer = Buffer::create(device, {"standard material", sizeof uniform, BufferUsage::Uniform | BufferUsage::CopyDst});
  write_buffer(device, buffer, 0, std::as_bytes(std::span(&uniform, 1)));
  entries.push_back({0, BufferBinding{buffer}});
  return entries;
}

// Rebuilds the uniforms of all mesh instances from nothing: one MeshUniform per entity is pushed
// into a single buffer, and its offset is kept for bind_mesh_view_groups to use at draw time.
void prepare_mesh_uniforms(ecs::World& render) {
  RenderDevice& device = render_device(render);
  MeshUniforms& uniforms = render.resource<MeshUniforms>();
  // The buffer and the offsets are cleared together, because an old offset would point at some
  // other entity's data after the refill.
  uniforms.buffer.clear();
  uniforms.offsets.clear();
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  const auto& materials = render.resource<RenderMeshMaterials>();
  const auto* method = render.get_resource<DefaultOpaqueRendererMethod>();
  const DefaultOpaqueRendererMethod fallback = method ? *method : DefaultOpaqueRendererMethod{};
  for (const auto& [entity, instance] : instances.instances) {
    MeshUniform u;
    u.world_from_local = instance.world_from_local.matrix();
    u.previous_world_from_local = instance.previous_world_from_local.matrix();
    u.local_from_world_transpose = Eigen::Matrix4f::Identity();
    // Normals need the inverse transpose to stay perpendicular to a surface that is scaled
    // unevenly. A scale of (2, 1, 1) gives (0.5, 1, 1) here. Only the 3x3 part is set, so
    // translation does not enter.
    u.local_from_world_transpose.topLeftCorner<3, 3>() = instance.world_from_local.linear().inverse().transpose();
    // Deferred materials carry the default lighting pass id; others 0, which no pass lights.
    // Then whether shadows fall on the mesh.
    u.flags = {0, instance.shadow_receiver ? 1u : 0u, 0, 0};
    // A mesh whose material is not prepared keeps id 0, and draw_mesh_entity will not draw it
    // either.
    if (const PreparedMaterial* m = materials.get(entity))
      if (material_is_deferred(m->method, fallback)) u.flags[0] = default_deferred_lighting_pass_id;
    uniforms.offsets[entity] = uniforms.buffer.push(u);
  }
  // A false result leaves the former group in place. With no instances the offsets are empty too,
  // so no draw can reach that group.
  if (!uniforms.buffer.write_buffer(device)) return;
  // The binding spans a single MeshUniform, and the dynamic offset moves that window to the entity
  // being drawn.
  uniforms.group = BindGroup::create(device, "mesh", render.resource<MeshPipeline>().mesh_layout,
                                     {{0, uniforms.buffer.binding(sizeof(MeshUniform))}});
}

namespace {

constexpr std::uint32_t prepass_usage =
    TextureUsage::RenderAttachment | TextureUsage::TextureBinding | TextureUsage::CopySrc;

std::shared_ptr<TextureView> view_texture(ecs::World& render, const char* label, const Extent3d& size,
                                          TextureFormat format, std::uint32_t usage = prepass_usage) {
  return render.resource<TextureCache>().get(render_device(render), {label, size, 1, format, usage}).default_view;
}

}  // namespace

// Builds a new ViewPrepassTextures for each camera view and replaces the old one. A texture the
// camera no longer asks for is therefore null again, and the passes go by those nulls to decide
// what to attach and whether to run.
void prepare_view_textures(ecs::World& render) {
  for (auto [entity, settings, target] :
       ecs::query<std::tuple<ecs::Entity, ExtractedCamera3d, ViewTarget>>(render).items()) {
    // The view's textures have its viewport's size (that of the main textures).
    const Extent3d size{target.main_texture_view()->width(), target.main_texture_view()->height(), 1};
    // The view's own passes sample its depth; the camera may ask for more.
    const std::uint32_t depth_usage = prepass_usage | settings.depth_texture_usages;
    ViewPrepassTextures textures;
    // Any one of the four requests turns the prepass on, and depth is then drawn in it even if
    // only normals were asked. main_opaque_pass reads this flag to choose between loading and
    // clearing the depth.
    textures.prepass = settings.depth_prepass || settings.normal_prepass || settings.motion_vector_prepass ||
                       settings.deferred_prepass;
    if (settings.double_buffered_depth && textures.prepass) {
      auto kept = render.get_mut<DoubleBufferedDepth>(entity);
      const TextureDescriptor d{"prepass depth", size, 1, TextureFormat::Depth32Float, depth_usage};
      // The whole descriptor is compared, so a new size or a new usage replaces both textures.
      // They are always made as a pair and so have the same descriptor.
      if (!kept || (*kept)->a.texture->descriptor() != d) {
        RenderDevice& device = render_device(render);
        // These two are created directly and kept on the view instead of being asked from the
        // TextureCache each frame, since the depth of one frame must still be there in the next.
        auto make = [&] {
          auto texture = Texture::create(device, d);
          return CachedTexture{texture, TextureView::create(texture)};
        };
        render.insert(entity, DoubleBufferedDepth{make(), make(), true});
        // The component is read back from the world because the value was moved into it and kept
        // may no longer be valid after the insert.
        textures.depth = render.get<DoubleBufferedDepth>(entity)->a.default_view;
        // There is no earlier frame yet, so the previous depth is the very texture that is about
        // to be drawn.
        textures.previous_depth = textures.depth;
      } else {
        DoubleBufferedDepth& depths = **kept;
        // The textures change roles on each call. The first frame draws a; the second draws b with
        // a as the previous depth; the third draws a again with b as the previous.
        depths.a_is_current = !depths.a_is_current;
        textures.depth = (depths.a_is_current ? depths.a : depths.b).default_view;
        textures.previous_depth = (depths.a_is_current ? depths.b : depths.a).default_view;
      }
    } else {
      // Dropping the pair releases its textures, and a view that turns double buffering on again
      // starts without a previous depth.
      render.remove<DoubleBufferedDepth>(entity);
      textures.depth = view_texture(render, textures.prepass ? "prepass depth" : "main depth", size,
                                    TextureFormat::Depth32Float, depth_usage);
    }
    if (settings.normal_prepass)
      textures.normal = view_texture(render, "prepass normal", size, TextureFormat::Rgba16Float);
    if (settings.motion_vector_prepass)
      textures.motion_vectors = view_texture(render, "prepass motion vectors", size, TextureFormat::Rg16Float);
    // The g-buffer, the ids and the id depth are made together. The passes rely on it:
    // deferred_lighting checks only the g-buffer before it attaches the id depth. The ids need the
    // second texture because an R8Uint texture cannot serve as a depth attachment.
    if (settings.deferred_prepass) {
      textures.deferred = view_texture(render, "prepass deferred", size, TextureFormat::Rgba32Uint);
      textures.deferred_lighting_pass_id =
          view_texture(render, "prepass deferred lighting pass id", size, TextureFormat::R8Uint);
      textures.deferred_lighting_pass_id_depth =
          view_texture(render, "deferred lighting pass id depth", size, TextureFormat::Depth16Unorm);
    }
    render.insert(entity, std::move(textures));
  }
}

namespace {

// Gives null both for an image that is not on the GPU yet and for one without six layers; the
// caller treats the two alike.
std::shared_ptr<TextureView> cube_view(ecs::World& render, const asset::Handle<image::Image>& handle) {
  const GpuImage* gpu = render.resource<RenderAssets<GpuImage>>().get(handle.id());
  if (!gpu || gpu->view->layer_count() != 6) return nullptr;  // a cube view
  return gpu->view;
}

// Fills the settings block of one view and returns the environment cubes through diffuse and
// specular. Either both are set or both are null. The block starts zeroed, so a view without fog
// or an environment map needs nothing more.
ViewSettingsUniform view_settings(ecs::World& render, ecs::Entity view, const ExtractedCamera3d& camera,
                                  std::uint32_t& specular_mips, std::shared_ptr<TextureView>& diffuse,
                                  std::shared_ptr<TextureView>& specular) {
  ViewSettingsUniform u{};
  u.environment_from_world = Eigen::Matrix4f::Identity();
  u.exposure = {camera.exposure, 0, 0, 0};
  // The four modes are the fog kind, the tonemapping method, dithering and HDR. The fog kind is 0
  // for none, 1 for linear, 2 for exponential and 3 for exponential squared, and the shader must
  // use the same numbers.
  u.modes = {0u, static_cast<std::uint32_t>(camera.tonemapping),
             camera.dither == DebandDither::Enabled ? 1u : 0u,
             render.get<ExtractedView>(view)->hdr ? 1u : 0u};
  if (const auto* fog = render.get<DistanceFog>(view)) {
    u.fog_color = {fog->color.r, fog->color.g, fog->color.b, fog->color.a};
    const auto& d = fog->directional_light_color;
    u.fog_directional_light_color = {d.r, d.g, d.b, d.a};
    if (const auto* linear = std::get_if<FogLinear>(&fog->falloff)) {
      u.modes[0] = 1;
      // The parameters share one vector whose meaning follows the fog kind. Linear fog from 5 to
      // 20 gives (5, 20, 0, exponent), while exponential fog of density 0.1 gives (0.1, 0, 0,
      // exponent); the exponent of the directional light is last in each kind.
      u.fog_params = {linear->start, linear->end, 0, fog->directional_light_exponent};
    } else if (const auto* e = std::get_if<FogExponential>(&fog->falloff)) {
      u.modes[0] = 2;
      u.fog_params = {e->density, 0, 0, fog->directional_light_exponent};
    } else {
      u.modes[0] = 3;
      // The last branch takes whatever kind is left. std::get throws if it is not the squared one,
      // so a new falloff needs its own branch above this.
      u.fog_params = {std::get<FogExponentialSquared>(fog->falloff).density, 0, 0, fog->directional_light_exponent};
    }
  }
  if (const auto* env = render.get<ViewEnvironmentMap>(view)) {
    diffuse = cube_view(render, env->light.diffuse_map);
    specular = cube_view(render, env->light.specular_map);
    if (diffuse && specular) {
      specular_mips = specular->mip_count();
      // The third component is 1 when there is an environment map and stays 0 otherwise. The mip
      // count travels as a float because it shares the vector with the intensity.
      u.environment = {env->light.intensity, static_cast<float>(specular_mips), 1.0f, 0.0f};
      u.environment_from_world.topLeftCorner<3, 3>() = env->light.rotation.conjugate().toRotationMatrix();
    } else {
      // If only one cube is usable both are dropped, so the caller binds black for the two of them
      // and the zeroed environment block agrees with that.
      diffuse = specular = nullptr;
    }
  }
  return u;
}

}  // namespace

// Pushes the lights and settings of each camera view into two shared buffers, then makes one group
// 0 over them for all views. What differs between views is the offsets kept in ViewMeshOffsets and
// the textures in group 1, which no offset could select.
void prepare_mesh_view_bind_groups(ecs::World& render) {
  RenderDevice& device = render_device(render);
  MeshViewUniforms& uniforms = render.resource<MeshViewUniforms>();
  const ViewUniforms& views = render.resource<ViewUniforms>();
  const MeshPipeline& pipeline = render.resource<MeshPipeline>();
  const ExtractedLights& lights = render.resource<ExtractedLights>();
  const FallbackImages& fallback = render.resource<FallbackImages>();
  uniforms.lights.clear();
  uniforms.settings.clear();
  for (auto [entity, camera, offset] :
       ecs::query<std::tuple<ecs::Entity, ExtractedCamera3d, ViewUniformOffset>>(render).items()) {
    std::uint32_t mips = 1;
    std::shared_ptr<TextureView> diffuse, specular;
    const ViewSettingsUniform settings = view_settings(render, entity, camera, mips, diffuse, specular);
    const GpuLights packed = pack_lights(lights.lights, camera.layers, lights.ambient);
    // The offsets stand in the order of bindings 0 to 3 of the group made below, because dynamic
    // offsets are matched to bindings by position.
    render.insert(entity, ViewMeshOffsets{{offset.view, offset.previous, uniforms.lights.push(packed),
                                           uniforms.settings.push(settings)}});
    const auto& black = fallback.black_cube;
    std::vector<BindGroupEntry> array{{0, diffuse ? diffuse : black}, {1, specular ? specular : black}, {2, fallback.sampler}};
    // The shadow entries follow the three environment bindings, and their binding numbers must not
    // collide with 0 to 2.
    std::ranges::copy(shadow_view_binding_entries(render, entity), std::back_inserter(array));
    render.insert(entity, ViewBindingArray{BindGroup::create(device, "mesh view binding array",
                                                             pipeline.view_binding_array_layout, std::move(array))});
  }
  // On this return group 0 keeps its former value, which is null until the first success. Lights
  // and settings are pushed in pairs, so once the lights had something to write the settings do
  // too.
  if (!uniforms.lights.write_buffer(device) || !views.views.buffer()) return;
  uniforms.settings.write_buffer(device);
  // Each binding covers one element of its buffer, and the view's offsets choose which one.
  uniforms.group = BindGroup::create(device, "mesh view", pipeline.view_layout,
                                     {{0, views.views.binding(sizeof(ViewUniform))},
                                      {1, views.previous_views.binding(sizeof(PreviousViewData))},
                                      {2, uniforms.lights.binding(sizeof(GpuLights))},
                                      {3, uniforms.settings.binding(sizeof(ViewSettingsUniform))}});
}

}  // namespace app_framework::pbr
