// What the PBR plug-in adds to a render world with a device.
#include "app_framework/app/app.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/pbr/standard_material_traits.hpp"
#include "pbr_render.hpp"
#include "shadow_render.hpp"

namespace app_framework::pbr {

using namespace render;

namespace {

// Makes a texture of one texel per layer with all four channels set to the same byte. 255 reads as
// 1.0 in each channel of Rgba8Unorm, and 0 as black with alpha 0.
std::shared_ptr<TextureView> solid_texture(RenderDevice& device, const char* label, std::uint32_t layers,
                                           std::byte value) {
  auto texture = Texture::create(device, {label, {1, 1, layers}, 1, TextureFormat::Rgba8Unorm,
                                          TextureUsage::TextureBinding | TextureUsage::CopyDst});
  const std::vector<std::byte> texel(4, value);
  // Each layer is a separate upload of four bytes, one Rgba8 texel; a layer left out would have
  // undefined contents.
  for (std::uint32_t layer = 0; layer < layers; ++layer) write_texture(device, texture, 0, layer, texel);
  TextureViewDescriptor view;
  view.label = label;
  // Six layers are taken to mean a cube, so this helper cannot make a plain array of six layers.
  if (layers == 6) view.dimension = TextureViewDimension::Cube;
  return TextureView::create(texture, view);
}

// The values are given in the order in which FallbackImages declares its members. White takes the
// place of each texture a standard material does not name. The black cube adds no light where a
// view has no usable environment map.
FallbackImages make_fallback_images(RenderDevice& device) {
  SamplerDescriptor sampler;
  sampler.label = "fallback";
  sampler.mag_filter = sampler.min_filter = sampler.mipmap_filter = FilterMode::Linear;
  return {solid_texture(device, "white", 1, std::byte{255}), solid_texture(device, "black cube", 6, std::byte{0}),
          Sampler::create(device, sampler)};
}

std::shared_ptr<Sampler> linear_sampler(RenderDevice& device, const char* label) {
  SamplerDescriptor d;
  d.label = label;
  d.mag_filter = d.min_filter = d.mipmap_filter = FilterMode::Linear;
  return Sampler::create(device, d);
}

// Registers the draw of a material mesh for one phase type. Binned and sorted items keep their
// pipeline id in different places, so pipeline_of fetches it. The same name can be used for each
// phase because every pair of phase and item type has its own DrawFunctions resource.
template <class P, class Item>
void register_draw_function(ecs::World& render, std::function<CachedPipelineId(const Item&)> pipeline_of) {
  auto& functions = render.init_resource<DrawFunctions<P, Item>>();
  // The lambda copies pipeline_of because it stays in the resource long after this call has
  // returned.
  functions.add("draw_material_mesh", [pipeline_of](ecs::World& world, RenderPass& pass, ecs::Entity view,
                                                     const Item& item) {
    // A draw that is not ready yet is counted and dropped, and the other items of the phase still
    // go ahead.
    if (!draw_mesh_entity(world, pass, view, item.entity, pipeline_of(item)))
      ++world.resource<PbrRenderStats>().skipped_items;
  });
}

template <class P>
void register_binned_draw_function(ecs::World& render) {
  // The pipeline id is part of the batch set key, so all items under one key draw with the same
  // pipeline.
  register_draw_function<P, BinnedPhaseItem<P>>(
      render, [](const BinnedPhaseItem<P>& item) { return item.batch_set_key.pipeline; });
}

}  // namespace

// Puts the resources in place first and then adds the systems and passes that use them. Most of
// those fetch their resources without a null check, so a new system needs its resource inserted
// here or by one of the plug-ins added below.
void build_gpu_pbr(app::App& app, bool default_deferred_lighting) {
  app::SubApp& sub = render_app(app);
  ecs::World& render = sub.world();
  RenderDevice* device = find_render_device(render);
  // Without a device none of the resources, systems or passes below are added, so none of them has
  // to handle a missing device.
  if (!device) return;
  render.insert_resource(MeshPipeline::create(*device));
  render.insert_resource(make_fallback_images(*device));
  // The group starts out null and is made by prepare_mesh_uniforms once there is data; until then
  // bind_mesh_view_groups refuses each draw.
  render.insert_resource(MeshUniforms{DynamicUniformBuffer(*device, "mesh uniforms"), {}, nullptr});
  render.insert_resource(MeshViewUniforms{DynamicUniformBuffer(*device, "lights"),
                                          DynamicUniformBuffer(*device, "view settings"), nullptr});
  render.init_resource<DirtySpecializations>();
  render.init_resource<PendingMeshMaterialQueues>();
  render.init_resource<MaterialPipelines>();
  render.init_resource<EntityPipelineCache>();
  render.init_resource<PbrRenderStats>();
  render.init_resource<RenderMeshMaterials>();
  render.init_resource<ExtractedLights>();
  render.insert_resource(GpuPreprocessingMode::None);
  // These six are the phases that prepass and main_opaque_pass draw. draw_binned fetches the
  // DrawFunctions of its phase unchecked, so a phase added to those passes must be registered here
  // as well.
  register_binned_draw_function<Opaque3d>(render);
  register_binned_draw_function<AlphaMask3d>(render);
  register_binned_draw_function<Opaque3dPrepass>(render);
  register_binned_draw_function<AlphaMask3dPrepass>(render);
  register_binned_draw_function<Opaque3dDeferred>(render);
  register_binned_draw_function<AlphaMask3dDeferred>(render);
  register_draw_function<Transparent3d, Transparent3dItem>(render,
                                                           [](const Transparent3dItem& item) { return item.pipeline; });

  const std::uint32_t fragment = ShaderStages::Fragment;
  DeferredLightingPipelines deferred;
  // Binding 0 is the g-buffer and 1 the view's depth, as deferred_lighting fills them. There is no
  // sampler: the shader fetches single texels, and the integer g-buffer could not be filtered
  // anyway.
  deferred.layout = BindGroupLayout::create(*device, "deferred lighting",
                                            {{0, fragment, SampledTextureBinding{}}, {1, fragment, SampledTextureBinding{}}});
  render.insert_resource(std::move(deferred));
  SkyboxPipelines skybox;
  // The three bindings are the cube, its sampler and the uniform block, and must agree with the
  // group that skybox_pass makes.
  skybox.layout = BindGroupLayout::create(
      *device, "skybox",
      {{0, fragment, SampledTextureBinding{}}, {1, fragment, SamplerBinding{}}, {2, fragment, UniformBufferBinding{}}});
  skybox.sampler = linear_sampler(*device, "skybox");
  render.insert_resource(std::move(skybox));
  TonemappingPipelines tonemapping;
  tonemapping.layout = BindGroupLayout::create(*device, "tonemapping",
                                               {{0, fragment, SampledTextureBinding{}}, {1, fragment, SamplerBinding{}}});
  tonemapping.sampler = linear_sampler(*device, "tonemapping");
  render.insert_resource(std::move(tonemapping));
  // The pipeline id is left empty, and copy_deferred_lighting_id queues the pipeline the first
  // time a view needs it.
  render.insert_resource(CopyDeferredLightingIdPipeline{
      BindGroupLayout::create(*device, "copy deferred lighting id", {{0, fragment, SampledTextureBinding{}}}), {}});

  build_gpu_shadows(app);
  // Preparing a standard material needs the FallbackImages inserted above; without them its bind
  // group entries ask for a retry each time.
  app.add_plugins(MaterialPlugin<StandardMaterial>{});
  sub.schedule(ExtractSchedule).add_systems(app::system("extract_pbr", &extract_pbr).after("extract_meshes"));
  app::Schedule& schedule = sub.schedule(Render);
  schedule.add_systems(
      app::system("clear_mesh_materials", &clear_mesh_materials).in_set(std::string(RenderSet::PrepareAssets)));
  schedule.add_systems(app::system("prepare_view_meshes", &prepare_view_meshes)
                           .in_set(std::string(RenderSet::ManageViews))
                           .after("prepare_view_targets"));
  schedule.add_systems(app::system("queue_material_meshes", &queue_material_meshes).in_set(std::string(RenderSet::Queue)));
  // The uniforms carry each mesh's deferred pass id, which is read from RenderMeshMaterials, so
  // the materials of this frame must be known before this runs.
  schedule.add_systems(
      app::system("prepare_mesh_uniforms", &prepare_mesh_uniforms).in_set(std::string(RenderSet::PrepareResources)));
  schedule.add_systems(
      app::system("prepare_view_textures", &prepare_view_textures).in_set(std::string(RenderSet::PrepareResources)));
  // This binds the view uniform buffer and the shadow entries of each view, so both must be ready
  // before this set runs.
  schedule.add_systems(app::system("prepare_mesh_view_bind_groups", &prepare_mesh_view_bind_groups)
                           .in_set(std::string(RenderSet::PrepareBindGroups)));
  app::Schedule& core = sub.schedule(Core3d);
  core.add_systems(app::system("prepass", &prepass).in_set(std::string(Core3dSet::Prepass)));
  // The copy has to fall between the prepass that writes the ids and the lighting that tests
  // against them.
  core.add_systems(app::system("copy_deferred_lighting_id", &copy_deferred_lighting_id)
                       .in_set(std::string(Core3dSet::DeferredPrepass)));
  core.add_systems(app::system("main_opaque_pass", &main_opaque_pass).in_set(std::string(Core3dSet::MainOpaquePass)));
  // Both systems are in the same set, so the explicit order is needed. Run first, the skybox would
  // meet a depth that main_opaque_pass has not yet cleared or filled.
  core.add_systems(
      app::system("skybox_pass", &skybox_pass).in_set(std::string(Core3dSet::MainOpaquePass)).after("main_opaque_pass"));
  // Turning this off leaves out the lighting alone. The prepass still fills the g-buffer and the
  // ids are still copied, so another pass can light from them.
  if (default_deferred_lighting)
    core.add_systems(app::system("deferred_lighting", &deferred_lighting).in_set(std::string(Core3dSet::DeferredLighting)));
  core.add_systems(
      app::system("main_transparent_pass", &main_transparent_pass).in_set(std::string(Core3dSet::MainTransparentPass)));
  core.add_systems(app::system("tonemapping_pass", &tonemapping_pass).in_set(std::string(Core3dSet::Tonemapping)));
}

}  // namespace app_framework::pbr
