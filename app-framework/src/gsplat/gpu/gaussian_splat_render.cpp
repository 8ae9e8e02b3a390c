// The Gaussian-splat renderer in the render world.
//
// Extract: each visible cloud entity (asset, world transform, settings, render layers) and
// each splat camera's twin; last frame's outcomes go back to the main world (warm-up
// flags of cameras that drew a sorted frame, sort triggers that were honoured).
// Queue: per splat camera and cloud whose layers meet, the splats sorted back to front
// (again when the view, the cloud's transform or asset changed, or the trigger asks),
// uploaded in that order, and one item in the view's transparent phase.
// Draw: four vertices per splat, one instance per splat, premultiplied alpha.
#include <cmath>
#include <map>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gsplat/depth_sort.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"
#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"

namespace app_framework::gsplat {

using namespace render;

/// A cloud in the render world: its splats in the cloud's own frame.
struct RenderCloud {
  using SourceAsset = GaussianCloud;
  std::vector<Gaussian> gaussians;
  // Parallel to gaussians, so an index from the depth sort is valid in both.
  std::vector<Eigen::Vector3f> positions;
  std::uint64_t version = 0;  ///< distinct per preparation, so a changed asset is sorted again

  // The counter is shared by all clouds and incremented before use, so the first version is 1 and
  // differs from the 0 of a fresh SortedCloud.
  static std::expected<RenderCloud, PrepareAssetError> prepare_asset(const GaussianCloud& cloud, ecs::World&) {
    static std::uint64_t next_version = 0;
    RenderCloud out{cloud.gaussians, {}, ++next_version};
    out.positions.reserve(cloud.gaussians.size());
    for (const Gaussian& g : cloud.gaussians) out.positions.push_back(g.position);
    return out;
  }
  static std::uint32_t asset_usage(const GaussianCloud&) { return image::RenderAssetUsages::Both; }
  // Does nothing, so the main world's cloud keeps its splats; prepare_asset works on a copy.
  static void drop_main_world_data(GaussianCloud&) {}
};

}  // namespace app_framework::gsplat

TARVEN_TYPE_NAME(app_framework::gsplat::RenderCloud, "app_framework::gsplat::RenderCloud");

namespace app_framework::gsplat {

namespace {

struct ExtractedCloud {
  // The main-world entity; it also serves as the cloud's key in the sorted views and as the entity
  // of its phase item.
  ecs::Entity main;
  asset::AssetId<GaussianCloud> asset;
  Eigen::Affine3f world_from_local;
  CloudSettings settings;
  RenderLayers layers;
};
struct ExtractedClouds {
  std::vector<ExtractedCloud> clouds;
};

/// On a splat camera's twin.
struct ExtractedSplatCamera {
  // The camera's main-world entity, needed to write the warm-up and sort flags back.
  ecs::Entity main;
  bool sort_requested = false;
};

/// The uniform block of splat.vert (std140).
struct SplatViewUniform {
  // A 64-byte matrix followed by a vec4 needs no padding, so the C++ layout matches the block.
  Eigen::Matrix4f clip_from_world;
  // Width and height in x and y; z and w are zero.
  Eigen::Vector4f viewport;
};

/// One splat as splat.vert reads it (std430).
struct GpuSplat {
  // Four vec4s, 64 bytes per splat with no padding: xyz is the world position and w the final
  // opacity.
  float position_opacity[4];
  float colour[4];
  // A symmetric 3×3 matrix has six distinct entries: xx, xy, xz and yy go here, yz and zz in
  // covariance_b.
  float covariance_a[4];
  float covariance_b[4];
};

/// One cloud as one view draws it.
struct SortedCloud {
  // This and the next fields record the inputs of the last upload; the queue step compares them
  // with the current ones to decide whether to sort again.
  Eigen::Matrix4f clip_from_world = Eigen::Matrix4f::Zero();
  Eigen::Matrix4f world_from_local = Eigen::Matrix4f::Zero();
  std::uint64_t version = 0;
  float opacity = 0.0f, scale = 0.0f;
  std::uint32_t count = 0;
  // Kept between uploads; the splat buffer is replaced only when it is too small.
  std::shared_ptr<Buffer> splats, uniform;
  std::shared_ptr<BindGroup> group;
  // Cleared at the start of each queue step and set when the pair is queued; entries left false
  // are erased.
  bool used = false;
};

struct SplatPipelines {
  std::shared_ptr<BindGroupLayout> layout;
  std::map<TextureFormat, CachedPipelineId> by_format;
  std::map<std::pair<ecs::Entity, ecs::Entity>, SortedCloud> views;  ///< (view, cloud) →
  std::map<ecs::Entity, std::pair<int, int>> queued_and_drawn;       ///< per view, this frame
  // Filled while a frame renders, then applied to the main world and emptied by the next
  // extraction.
  std::vector<ecs::Entity> warmed_cameras, honoured_triggers;        ///< main-world cameras
  DrawFunctionId draw_function = 0;
};

/// Σ = (A·R·S)(A·R·S)ᵀ with A the cloud's linear part, R and S the splat's rotation and
/// scale (times the global scale).
GpuSplat gpu_splat(const Gaussian& g, const Eigen::Affine3f& world_from_local, const CloudSettings& settings) {
  const Eigen::Vector3f p = world_from_local * g.position;
  const Eigen::Matrix3f m =
      world_from_local.linear() * g.rotation.toRotationMatrix() * (g.scale * settings.global_scale).asDiagonal();
  // With no rotation, a scale of (2, 1, 1) and unit cloud scale, this gives the diagonal (4, 1,
  // 1): squared extents, in world space.
  const Eigen::Matrix3f sigma = m * m.transpose();
  // Clamped after the global factor, so 0.8 with a global opacity of 2 becomes 1.
  const float opacity = std::clamp(g.opacity * settings.global_opacity, 0.0f, 1.0f);
  return {{p.x(), p.y(), p.z(), opacity},
          {std::clamp(g.colour.x(), 0.0f, 1.0f), std::clamp(g.colour.y(), 0.0f, 1.0f),
           std::clamp(g.colour.z(), 0.0f, 1.0f), 0.0f},
          {sigma(0, 0), sigma(0, 1), sigma(0, 2), sigma(1, 1)},
          {sigma(1, 2), sigma(2, 2), 0.0f, 0.0f}};
}

// First returns last frame's results to the main world, then rebuilds the cloud list and camera
// markers. The trigger is read after the write-back, so a request already honoured is not
// extracted again.
void extract_gaussian_splats(ecs::World& render) {
  ecs::World& main = *render.resource<MainWorld>().world;
  SplatPipelines& pipelines = render.resource<SplatPipelines>();
  // Mutable access is taken only when the flag will really change, and a camera that has since
  // lost the component is skipped.
  for (ecs::Entity camera : pipelines.warmed_cameras)
    if (const GaussianCamera* marker = main.get<GaussianCamera>(camera); marker && marker->warmup)
      (*main.get_mut<GaussianCamera>(camera))->warmup = false;
  for (ecs::Entity camera : pipelines.honoured_triggers)
    if (const SortTrigger* trigger = main.get<SortTrigger>(camera); trigger && trigger->needs_sort)
      (*main.get_mut<SortTrigger>(camera))->needs_sort = false;
  pipelines.warmed_cameras.clear();
  pipelines.honoured_triggers.clear();

  ExtractedClouds& extracted = render.resource<ExtractedClouds>();
  extracted.clouds.clear();
  for (auto [entity, cloud, settings, global, visible] :
       ecs::query<std::tuple<ecs::Entity, GaussianCloudHandle, CloudSettings, transform::GlobalTransform,
                             transform::InheritedVisibility>>(main)
           .items()) {
    if (!visible.visible) continue;
    // An entity without render layers gets the default set.
    const auto* layers = main.get<RenderLayers>(entity);
    extracted.clouds.push_back({entity, cloud.handle.id(), global.affine, settings, layers ? *layers : RenderLayers()});
  }
  // A camera that lost its marker since last frame draws no splats.
  std::vector<ecs::Entity> stale;
  // Twins are gathered first, so no component is removed while the query result is walked.
  for (auto [twin, camera] : ecs::query<std::tuple<ecs::Entity, ExtractedSplatCamera>>(render).items())
    stale.push_back(twin);
  for (ecs::Entity twin : stale) render.remove<ExtractedSplatCamera>(twin);
  for (auto [entity, twin, marker] :
       ecs::query<std::tuple<ecs::Entity, RenderEntity, GaussianCamera>>(main).items()) {
    // The twin may no longer exist in the render world, and inserting needs a live entity.
    if (!render.is_alive(twin.id)) continue;
    const SortTrigger* trigger = main.get<SortTrigger>(entity);
    render.insert(twin.id, ExtractedSplatCamera{entity, trigger && trigger->needs_sort});
  }
}

// Queues one pipeline per target format and reuses its id afterwards. No vertex buffers are
// declared, because the vertex shader reads splats from the storage buffer.
CachedPipelineId splat_pipeline(ecs::World& render, SplatPipelines& pipelines, TextureFormat format) {
  if (auto found = pipelines.by_format.find(format); found != pipelines.by_format.end()) return found->second;
  RenderPipelineDescriptor d;
  d.label = "gaussian splats";
  d.layout.bind_group_layouts = {pipelines.layout};
  d.vertex = ShaderSource{"app_framework/gsplat/splat", "splat_vertex", {}};
  d.fragment = ShaderSource{"app_framework/gsplat/splat", "splat_fragment", {}};
  d.targets = {{format, BlendMode::PremultipliedAlpha}};
  // Four strip vertices form the two triangles of one splat's quad.
  d.primitive.topology = PrimitiveTopology::TriangleStrip;
  // Reversed depth: tested against the opaque scene, not written.
  d.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, false, CompareFunction::GreaterEqual};
  const CachedPipelineId id = pipeline_cache(render).queue_render_pipeline(std::move(d));
  pipelines.by_format.emplace(format, id);
  return id;
}

// Sorts the cloud for one view, rewrites its buffers and records the inputs used. The caller
// passes only non-empty clouds, so the splat buffer has a non-zero size.
void upload_sorted(ecs::World& render, SplatPipelines& pipelines, SortedCloud& sorted, const RenderCloud& cloud,
                   const ExtractedCloud& extracted, const Eigen::Matrix4f& clip_from_world,
                   const ExtractedView& view) {
  RenderDevice& device = render_device(render);
  const Eigen::Matrix4f view_from_world = view.world_from_view.inverse().matrix();
  // The stored positions are in the cloud's own frame, so the sort matrix must include the cloud's
  // transform.
  const Eigen::Matrix4f view_from_local = view_from_world * extracted.world_from_local.matrix();
  const std::vector<std::uint32_t> order = sort_back_to_front(cloud.positions, view_from_local);
  std::vector<GpuSplat> splats;
  splats.reserve(order.size());
  // Transform, opacity and scale are baked into the uploaded splats, so a change in any of them
  // requires a new upload.
  for (std::uint32_t index : order)
    splats.push_back(gpu_splat(cloud.gaussians[index], extracted.world_from_local, extracted.settings));
  const auto bytes = std::as_bytes(std::span(splats));
  // The buffer grows but does not shrink: after 1000 splats, an upload of 600 reuses it, and count
  // limits the draw to 600.
  if (!sorted.splats || sorted.splats->size() < bytes.size())
    sorted.splats = Buffer::create(device, {"gaussian splats", bytes.size(), BufferUsage::Storage | BufferUsage::CopyDst});
  write_buffer(device, sorted.splats, 0, bytes);
  const SplatViewUniform uniform{clip_from_world, {static_cast<float>(view.viewport.width),
                                                   static_cast<float>(view.viewport.height), 0.0f, 0.0f}};
  if (!sorted.uniform)
    sorted.uniform = Buffer::create(device, {"gaussian splat view", sizeof(SplatViewUniform),
                                             BufferUsage::Uniform | BufferUsage::CopyDst});
  write_buffer(device, sorted.uniform, 0, std::as_bytes(std::span(&uniform, 1)));
  // Rebuilt on each upload, since the bind group must refer to the current splat buffer, which may
  // just have been replaced.
  sorted.group = BindGroup::create(device, "gaussian splats", pipelines.layout,
                                   {{0, BufferBinding{sorted.uniform}}, {1, BufferBinding{sorted.splats}}});
  sorted.clip_from_world = clip_from_world;
  sorted.world_from_local = extracted.world_from_local.matrix();
  sorted.version = cloud.version;
  sorted.opacity = extracted.settings.global_opacity;
  sorted.scale = extracted.settings.global_scale;
  sorted.count = static_cast<std::uint32_t>(splats.size());
}

// Visits each splat camera with a transparent phase, refreshes the clouds it can see and adds one
// item per cloud. Pairs of view and cloud keep separate sort results, since every view needs its
// own order.
void queue_gaussian_splats(ecs::World& render) {
  SplatPipelines& pipelines = render.resource<SplatPipelines>();
  const ExtractedClouds& extracted = render.resource<ExtractedClouds>();
  const auto& clouds = render.resource<RenderAssets<RenderCloud>>();
  pipelines.queued_and_drawn.clear();
  for (auto& [key, sorted] : pipelines.views) sorted.used = false;
  for (auto [view, camera, extracted_view, camera_3d, target] :
       ecs::query<std::tuple<ecs::Entity, ExtractedSplatCamera, ExtractedView, ExtractedCamera3d, ViewTarget>>(render)
           .items()) {
    auto phase = render.get_mut<SortedRenderPhase<Transparent3d>>(view);
    if (!phase) continue;
    const CachedPipelineId pipeline = splat_pipeline(render, pipelines, target.main_texture_format());
    const Eigen::Matrix4f view_from_world = extracted_view.world_from_view.inverse().matrix();
    const Eigen::Matrix4f clip_from_world = extracted_view.clip_from_view * view_from_world;
    bool sorted_any = false;
    for (const ExtractedCloud& cloud : extracted.clouds) {
      if (!camera_3d.layers.intersects(cloud.layers)) continue;
      const RenderCloud* render_cloud = clouds.get(cloud.asset);
      // A cloud whose asset is not prepared yet, or has no splats, is not counted as queued and so
      // does not hold back the warm-up.
      if (!render_cloud || render_cloud->gaussians.empty()) continue;
      SortedCloud& sorted = pipelines.views[{view, cloud.main}];
      sorted.used = true;
      // The matrices are compared exactly: a still camera reuses its order, while the smallest
      // movement sorts again. The missing bind group covers a pair's first frame.
      const bool stale = !sorted.group || camera.sort_requested || sorted.clip_from_world != clip_from_world ||
                         sorted.world_from_local != cloud.world_from_local.matrix() ||
                         sorted.version != render_cloud->version || sorted.opacity != cloud.settings.global_opacity ||
                         sorted.scale != cloud.settings.global_scale;
      if (stale) {
        upload_sorted(render, pipelines, sorted, *render_cloud, cloud, clip_from_world, extracted_view);
        sorted_any = true;
      }
      // The cloud takes its place among other transparent items by its origin's view depth, so it
      // is ordered as a whole and not splat by splat against them.
      const float z = (view_from_world * cloud.world_from_local.matrix().col(3)).z();
      (*phase)->add({cloud.main, z, pipeline, pipelines.draw_function});
      ++pipelines.queued_and_drawn[view].first;
    }
    // A trigger counts as honoured only if something was sorted; with no cloud ready, the request
    // stays set for a later frame.
    if (sorted_any && camera.sort_requested) pipelines.honoured_triggers.push_back(camera.main);
    (*phase)->sort();
  }
  // Drops pairs not queued this frame, along with their hold on the GPU buffers. A cloud hidden
  // for one frame is therefore sorted and uploaded anew when it returns.
  std::erase_if(pipelines.views, [](const auto& entry) { return !entry.second.used; });
}

void draw_gaussian_cloud(ecs::World& render, RenderPass& pass, ecs::Entity view, const Transparent3dItem& item) {
  SplatPipelines& pipelines = render.resource<SplatPipelines>();
  auto found = pipelines.views.find({view, item.entity});
  auto pipeline = pipeline_cache(render).get_pipeline(item.pipeline);
  // While the pipeline is unavailable, nothing is drawn or counted, which keeps the camera from
  // being marked warm.
  if (found == pipelines.views.end() || !pipeline) return;
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, found->second.group);
  // Instance i reads the i-th uploaded splat, so instance order is the back-to-front order.
  pass.draw(4, found->second.count);
  ++pipelines.queued_and_drawn[view].second;
}

/// A splat camera is warm once a frame drew every cloud queued for it (at least one).
void note_warmed_cameras(ecs::World& render) {
  const ecs::Entity view = render.resource<CurrentView>().entity;
  const ExtractedSplatCamera* camera = render.get<ExtractedSplatCamera>(view);
  if (!camera) return;
  SplatPipelines& pipelines = render.resource<SplatPipelines>();
  // The lookup adds a 0, 0 entry for a view with nothing queued, hence the queued > 0 test. Two
  // queued and one drawn is not warm yet.
  const auto [queued, drawn] = pipelines.queued_and_drawn[view];
  if (queued > 0 && drawn == queued) pipelines.warmed_cameras.push_back(camera->main);
}

}  // namespace

// Without a render device it returns before registering anything, so the systems can rely on the
// resources inserted here.
void build_gpu_gsplat(app::App& app) {
  app::SubApp& sub = render_app(app);
  ecs::World& render = sub.world();
  RenderDevice* device = find_render_device(render);
  if (!device) return;
  app.add_plugins(RenderAssetPlugin<RenderCloud>{});
  SplatPipelines pipelines;
  // Bindings 0 and 1 must match the uniform and splat buffers that upload_sorted binds.
  pipelines.layout = BindGroupLayout::create(
      *device, "gaussian splats",
      {{0, ShaderStages::Vertex, UniformBufferBinding{}}, {1, ShaderStages::Vertex, StorageBufferBinding{true}}});
  pipelines.draw_function =
      render.resource<DrawFunctions<Transparent3d, Transparent3dItem>>().add("draw_gaussian_cloud", &draw_gaussian_cloud);
  // Inserted after the layout and draw function are set, since the local value is moved away here.
  render.insert_resource(std::move(pipelines));
  render.init_resource<ExtractedClouds>();
  // Runs after the cameras are extracted, as it attaches splat data to their render-world twins.
  sub.schedule(ExtractSchedule)
      .add_systems(app::system("extract_gaussian_splats", &extract_gaussian_splats).after("extract_cameras_3d"));
  sub.schedule(Render).add_systems(app::system("queue_gaussian_splats", &queue_gaussian_splats)
                                       .in_set(std::string(RenderSet::Queue))
                                       .after("queue_material_meshes"));
  // The drawn counts are complete only once the transparent pass has run, so the warm-up check
  // comes after it.
  sub.schedule(Core3d).add_systems(app::system("note_warmed_gaussian_cameras", &note_warmed_cameras)
                                       .in_set(std::string(Core3dSet::MainTransparentPass))
                                       .after("main_transparent_pass"));
}

}  // namespace app_framework::gsplat
