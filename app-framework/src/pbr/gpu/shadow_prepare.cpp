// Shadow extraction and preparation: the map sizes and filtering methods, the maps of the
// frame, one depth pass per light view, and each view's cascades and shadow block.
#include <algorithm>
#include <cmath>

#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/render/texture_cache.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "pbr_render.hpp"
#include "shadow_render.hpp"

namespace app_framework::pbr {

using namespace render;

// Copies the shadow settings from the main world into the render world. A missing size resource
// leaves the default in place, and the settings are replaced as a whole on each run.
void extract_shadows(ecs::World& render) {
  ecs::World& main = *render.resource<MainWorld>().world;
  ExtractedShadowSettings settings;
  if (const auto* d = main.get_resource<DirectionalLightShadowMap>()) settings.directional = *d;
  if (const auto* p = main.get_resource<PointLightShadowMap>()) settings.point = *p;
  render.insert_resource(settings);
  for (auto [origin, twin] : ecs::query<std::tuple<ecs::Entity, RenderEntity>, ecs::With<Camera3d>>(main).items()) {
    // The render-world twin may already be gone, and inserting on a dead entity must be avoided.
    if (!render.is_alive(twin.id)) continue;
    // The removal matters as much as the insert: when a camera loses its method, the twin must
    // lose it too, or shadow_filter_key would keep returning the old one.
    if (const auto* method = main.get<ShadowFilteringMethod>(origin)) render.insert(twin.id, *method);
    else render.remove<ShadowFilteringMethod>(twin.id);
  }
}

// A view without a method gets Gaussian. The result enters the view's mesh key through view_key,
// so changing the method makes the view's pipelines anew.
ShadowFilterMethodKey shadow_filter_key(ecs::World& render, ecs::Entity view) {
  const auto* method = render.get<ShadowFilteringMethod>(view);
  switch (method ? *method : ShadowFilteringMethod::Gaussian) {
    case ShadowFilteringMethod::Hardware2x2: return ShadowFilterMethodKey::Hardware2x2;
    case ShadowFilteringMethod::Gaussian: return ShadowFilterMethodKey::Gaussian;
    case ShadowFilteringMethod::Temporal: return ShadowFilterMethodKey::Temporal;
  }
  return ShadowFilterMethodKey::Gaussian;
}

namespace {

// The maps are drawn to as depth attachments by the shadow passes and then sampled by the mesh
// shaders, so both usages are needed.
constexpr std::uint32_t map_usage = TextureUsage::RenderAttachment | TextureUsage::TextureBinding;

/// A depth array of `layers` square maps of `size`, 1×1 when nothing is drawn into it.
CachedTexture map_texture(ecs::World& render, const char* label, std::uint32_t size, std::uint32_t layers,
                          std::uint32_t empty_layers) {
  // With no layers there is still a small texture, because the bind group needs something at that
  // binding. Callers pass 1 for a plain array and 6 for the point maps, as a cube view needs six
  // faces.
  const Extent3d extent = layers == 0 ? Extent3d{1, 1, empty_layers} : Extent3d{size, size, layers};
  return render.resource<TextureCache>().get(render_device(render), {label, extent, 1, TextureFormat::Depth32Float, map_usage});
}

// A shadow pass draws into one layer at a time, so each gets a view of exactly one layer. The
// shaders read through array_view instead.
std::shared_ptr<TextureView> layer_view(const CachedTexture& t, std::uint32_t layer) {
  TextureViewDescriptor d;
  d.label = "shadow map layer";
  d.base_array_layer = layer;
  d.array_layer_count = 1;
  return TextureView::create(t.texture, d);
}

std::shared_ptr<TextureView> array_view(const CachedTexture& t, TextureViewDimension dimension) {
  TextureViewDescriptor d;
  d.label = "shadow maps";
  d.dimension = dimension;
  return TextureView::create(t.texture, d);
}

/// World bounds (min, max) of every shadow caster, if any.
std::optional<std::pair<Eigen::Vector3f, Eigen::Vector3f>> caster_bounds(ecs::World& render) {
  // The result goes to fit_cascades. Casters whose mesh is not loaded or has no bounds do not
  // count towards it, and with no caster left it is empty.
  const auto& meshes = render.resource<RenderAssets<mesh::RenderMesh>>();
  std::optional<std::pair<Eigen::Vector3f, Eigen::Vector3f>> out;
  for (const auto& [entity, instance] : render.resource<mesh::RenderMeshInstances>().instances) {
    const mesh::RenderMesh* mesh = meshes.get(instance.mesh);
    if (!instance.shadow_caster || !mesh || !mesh->aabb) continue;
    const Eigen::Vector3f center = instance.world_from_local * mesh->aabb->center;
    // The absolute values of the linear part give the half size of the axis-aligned box around the
    // turned one. A unit half size turned by 45° about z gives 0.707 + 0.707 ≈ 1.414 in x and y,
    // and 1 in z.
    const Eigen::Vector3f half = instance.world_from_local.linear().cwiseAbs() * mesh->aabb->half_extents;
    // The first caster seeds the bounds. Starting from zero would pull the world origin into them.
    if (!out) out = std::pair{center - half, center + half};
    out->first = out->first.cwiseMin(center - half);
    out->second = out->second.cwiseMax(center + half);
  }
  return out;
}

/// A map size the device can make: `asked` within 1 … `limit`, with a warning (once per
/// asked size) when it is not.
std::uint32_t map_size(std::uint32_t asked, std::uint32_t limit, const char* setting, std::uint32_t& warned_for) {
  // With a limit of 16384, an asked size of 0 becomes 1 and 20000 becomes 16384.
  const std::uint32_t size = std::clamp(asked, 1u, limit);
  // warned_for remembers just the latest size warned about. The same bad size on every frame logs
  // once, while a different bad size logs again.
  if (size != asked && warned_for != asked) {
    TARVEN_LOG_WARN("app_framework::pbr", "{} size {} is not within 1 to {} texels: the maps have {}", setting, asked,
                    limit, size);
    warned_for = asked;
  }
  return size;
}

/// Spot and point maps, shared by the views: slots in light order (−1: none), the maps
/// in `maps` and their passes.
std::vector<int> prepare_local_maps(ecs::World& render, ShadowMaps& maps, const ExtractedLights& extracted,
                                    std::uint32_t size) {
  // Slots are handed out in a first loop because the texture sizes depend on the final counts. The
  // second loop then adds the passes. Spots and points count separately, so one of each can both
  // have slot 0.
  std::vector<int> slot(extracted.lights.size(), -1);
  std::uint32_t spots = 0, points = 0;
  for (std::size_t i = 0; i < extracted.lights.size(); ++i) {
    const auto& light = extracted.lights[i].light;
    // A light beyond the cap, or with shadows off, keeps −1 and is given no map and no pass.
    if (const auto* s = std::get_if<SpotLight>(&light); s && s->shadows_enabled && spots < max_spot_light_shadow_maps)
      slot[i] = static_cast<int>(spots++);
    if (const auto* p = std::get_if<PointLight>(&light); p && p->shadows_enabled && points < max_point_light_shadow_maps)
      slot[i] = static_cast<int>(points++);
  }
  const CachedTexture spot_maps = map_texture(render, "spot shadow maps", size, spots, 1);
  const CachedTexture point_maps = map_texture(render, "point shadow maps", size, 6 * points, 6);
  maps.spot = array_view(spot_maps, TextureViewDimension::D2Array);
  maps.point = array_view(point_maps, TextureViewDimension::CubeArray);
  for (std::size_t i = 0; i < extracted.lights.size(); ++i) {
    if (slot[i] < 0) continue;
    const ExtractedLight& e = extracted.lights[i];
    const auto k = static_cast<std::uint32_t>(slot[i]);
    if (const auto* s = std::get_if<SpotLight>(&e.light)) {
      maps.passes.push_back({layer_view(spot_maps, k),
                             spot_light_clip_from_world(e.world_from_light, s->outer_angle, s->shadow_map_near_z), e.layers});
      continue;
    }
    const auto& p = std::get<PointLight>(e.light);
    // Six layers per point light, face by face: slot 2, face 3 is layer 6·2 + 3 = 15. The cube
    // array view relies on this order.
    for (std::uint32_t face = 0; face < 6; ++face)
      maps.passes.push_back({layer_view(point_maps, 6 * k + face),
                             point_light_face_clip_from_world(e.world_from_light.translation(), face, p.shadow_map_near_z),
                             e.layers});
  }
  return slot;
}

/// The block entry of a point or spot light with map slot `slot` (−1: none).
GpuLocalShadow local_shadow(const ExtractedLight& e, int slot, std::uint32_t size) {
  GpuLocalShadow g{};
  g.clip_from_world = Eigen::Matrix4f::Identity();
  // A last component of −1 marks a light without a map. Otherwise it holds the slot, which is also
  // the index into the spot or point array.
  g.params = {0, 0, 0, -1.0f};
  if (slot < 0) return g;
  if (const auto* s = std::get_if<SpotLight>(&e.light)) {
    // The same arguments as for the pass in prepare_local_maps. If the two differed, lookups would
    // not line up with the depths drawn.
    g.clip_from_world = spot_light_clip_from_world(e.world_from_light, s->outer_angle, s->shadow_map_near_z);
    g.params = {s->shadow_depth_bias, s->shadow_normal_bias, s->shadow_map_near_z, static_cast<float>(slot)};
    // The map spans ±tan(outer) at distance 1 (the angle clamped as the projection does).
    g.kind = {1.0f, 2.0f * std::tan(std::clamp(s->outer_angle, 1e-3f, 1.5f)) / size, 0, 0};
  } else {
    const auto& p = std::get<PointLight>(e.light);
    g.params = {p.shadow_depth_bias, p.shadow_normal_bias, p.shadow_map_near_z, static_cast<float>(slot)};
    // A cube face covers 90°, so it spans −1 to 1 at distance 1 and a texel is 2 / size wide
    // there: about 0.00195 for 1024. The first component tells a point light (0) from a spot light
    // (1).
    g.kind = {0.0f, 2.0f / size, 0, 0};
  }
  return g;
}

}  // namespace

// Local maps are made once for all views, since they depend on the light alone. Cascades are
// fitted to each camera, so every view gets its own directional maps and its own block. Passes for
// both kinds collect in maps.passes, which render_shadow_maps walks later in the frame.
void prepare_shadows(ecs::World& render) {
  RenderDevice& device = render_device(render);
  ShadowMaps& maps = render.resource<ShadowMaps>();
  const ExtractedLights& extracted = render.resource<ExtractedLights>();
  const auto* settings_resource = render.get_resource<ExtractedShadowSettings>();
  const ExtractedShadowSettings settings = settings_resource ? *settings_resource : ExtractedShadowSettings{};
  const VkPhysicalDeviceLimits& limits = device.limits();
  const std::uint32_t directional_size = map_size(settings.directional.size, limits.maxImageDimension2D,
                                                  "DirectionalLightShadowMap", maps.warned_directional_size);
  // Spot and point maps share this size, so it has to satisfy both the 2-D and the cube limit.
  const std::uint32_t point_size =
      map_size(settings.point.size, std::min(limits.maxImageDimension2D, limits.maxImageDimensionCube),
               "PointLightShadowMap", maps.warned_point_size);
  // Must come before prepare_local_maps, which appends to the list. Otherwise the passes of
  // earlier frames would pile up.
  maps.passes.clear();
  ++maps.frame;
  const std::vector<int> slot = prepare_local_maps(render, maps, extracted, point_size);

  // Each view's cascades and block; entries follow pack_lights' order and caps.
  const auto casters = caster_bounds(render);
  for (auto [view, camera, extracted_view] : ecs::query<std::tuple<ecs::Entity, ExtractedCamera3d, ExtractedView>>(render).items()) {
    GpuShadows block;
    block.frame = {maps.frame, directional_size, point_size, 0};
    struct Pending {
      std::vector<Cascade> cascades;
      RenderLayers layers;
    };
    std::vector<Pending> cascade_lights;
    std::uint32_t directional = 0, local = 0, layers_used = 0;
    // Cascades nothing looks up are not fitted: the block then says "no shadows" for the
    // light, which a view without receivers never reads.
    const auto* receivers = render.get<ViewShadowReceivers>(view);
    const bool draws_receivers = !receivers || receivers->any;
    for (std::size_t i = 0; i < extracted.lights.size(); ++i) {
      const ExtractedLight& e = extracted.lights[i];
      if (!e.layers.intersects(camera.layers)) continue;
      const auto* d = std::get_if<DirectionalLight>(&e.light);
      if (!d) {
        // A light without a map still takes an entry, so that the index keeps matching the packed
        // lights.
        if (local < max_point_lights) block.local[local++] = local_shadow(e, slot[i], point_size);
        continue;
      }
      // Skips and does not stop: spot and point lights later in the list still need their entries.
      if (directional == max_directional_lights) continue;
      // The entry is claimed before the test for shadows. A directional light that casts none must
      // still use up its index, or the lights after it would read the wrong entry.
      GpuDirectionalShadow& g = block.directional[directional++];
      if (!d->shadows_enabled || !e.cascade_config || !draws_receivers) continue;
      // Normalising the columns takes out the light's scale, because a quaternion can be built
      // only from a pure rotation.
      const Eigen::Quaternionf rotation(e.world_from_light.linear().colwise().normalized());
      std::vector<Cascade> cascades = fit_cascades(*e.cascade_config, extracted_view.clip_from_view,
                                                   extracted_view.world_from_view, rotation, directional_size, casters);
      for (std::size_t c = 0; c < cascades.size(); ++c) {
        g.clip_from_world[c] = cascades[c].clip_from_world;
        g.far_bounds[c] = cascades[c].far_bound;
        g.texel_sizes[c] = cascades[c].texel_size;
      }
      // Holds the number of cascades and the first layer they use. With two lights of 4 cascades
      // each, the first starts at layer 0 and the second at layer 4.
      g.params = {d->shadow_depth_bias, d->shadow_normal_bias, static_cast<float>(cascades.size()),
                  static_cast<float>(layers_used)};
      g.blend = {e.cascade_config->overlap_proportion, 0, 0, 0};
      layers_used += static_cast<std::uint32_t>(cascades.size());
      cascade_lights.push_back({std::move(cascades), e.layers});
    }
    // Created after the loop over the lights, as only then is the number of layers known.
    const CachedTexture cascade_maps = map_texture(render, "directional shadow maps", directional_size, layers_used, 1);
    std::uint32_t layer = 0;
    // Walks lights and cascades in the order in which layers_used was counted, so that cascade c
    // of a light lands in its first layer plus c. Changing either order alone would pair cascades
    // with the wrong maps.
    for (const Pending& light : cascade_lights)
      for (const Cascade& c : light.cascades)
        maps.passes.push_back({layer_view(cascade_maps, layer++), c.clip_from_world, light.layers});
    auto buffer = Buffer::create(device, {"shadows", sizeof block, BufferUsage::Uniform | BufferUsage::CopyDst});
    write_buffer(device, buffer, 0, std::as_bytes(std::span(&block, 1)));
    render.insert(view, ViewShadows{array_view(cascade_maps, TextureViewDimension::D2Array), std::move(buffer)});
  }
}

// The binding numbers and kinds here must agree with shadow_view_binding_entries: 3 directional, 4
// spot, 5 point, 6 the comparison sampler, 7 the shadow block.
std::vector<BindGroupLayoutEntry> shadow_view_layout_entries() {
  const std::uint32_t fragment = ShaderStages::Fragment;
  return {{3, fragment, SampledTextureBinding{}},
          {4, fragment, SampledTextureBinding{}},
          {5, fragment, SampledTextureBinding{}},
          {6, fragment, SamplerBinding{}},
          {7, fragment, UniformBufferBinding{}}};
}

std::vector<BindGroupEntry> shadow_view_binding_entries(ecs::World& render, ecs::Entity view) {
  const ShadowMaps& maps = render.resource<ShadowMaps>();
  const ViewShadows* own = render.get<ViewShadows>(view);
  // Reached when the view has no ViewShadows, which prepare_shadows inserts last for each camera
  // view. It must therefore run before the view's bind groups are made.
  if (!own) tarven_utils::fault("A 3-D view has no shadow maps: prepare_shadows did not run before its bind groups");
  return {{3, own->directional}, {4, maps.spot}, {5, maps.point}, {6, maps.sampler}, {7, BufferBinding{own->block}}};
}

// One of the three constants is true for each method, and the ids 1 to 3 must match those declared
// in the shader.
std::vector<BoolConstant> shadow_filter_constants(ShadowFilterMethodKey method) {
  return {{1, method == ShadowFilterMethodKey::Hardware2x2},
          {2, method == ShadowFilterMethodKey::Gaussian},
          {3, method == ShadowFilterMethodKey::Temporal}};
}

}  // namespace app_framework::pbr
