// The GPU side of order-independent transparency: each view's fragment-list buffers
// (PrepareResources), the fragment-list variant of blended mesh pipelines (set 4), and
// the pass that fills the lists and resolves them (Core3d, MainTransparentPass, before
// the sorted transparent pass).
#include <array>
#include <map>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "pbr_render.hpp"
#include "tarven_log/log.hpp"

namespace app_framework::pbr {

using namespace render;

namespace {

/// Render-world resource, present when the device can store fragments from fragment shaders.
struct FragmentListPipelines {
  std::shared_ptr<BindGroupLayout> layout;
  std::map<TextureFormat, CachedPipelineId> resolve;  ///< by the view's colour format
  // Passed to oit_fragment_capacity when a view's node count is worked out.
  std::uint64_t max_nodes = 0;                        ///< what one storage binding holds
};

/// Render-world resource on a device that cannot: why, and whether a camera was told.
struct FragmentListsUnsupported {
  std::string reason;
  // Set after the first message, so the log gets one error and not one per frame.
  bool reported = false;
};

/// The settings block of oit_fragments.glsl (std140).
struct FragmentListUniform {
  std::array<std::uint32_t, 4> sizes;  ///< width, height, node capacity, sorted-fragment maximum
  // Only the first element is used; the rest fill the 16 bytes that std140 gives a vec4.
  std::array<float, 4> alpha;          ///< alpha threshold
};

/// A view's fragment lists, made again when its size or node capacity changes.
struct ViewFragmentLists {
  std::uint32_t width = 0, height = 0;
  std::uint64_t capacity = 0;
  // The settings last uploaded, compared each frame to skip needless writes.
  OrderIndependentTransparencySettings written;
  std::shared_ptr<Buffer> settings, heads, nodes, counter;
  std::shared_ptr<BindGroup> group;
};

// Counted from 0, so a device must bind at least five sets.
constexpr std::uint32_t fragment_list_set = 4;
/// The def of a forward shader's variant that stores into the lists.
constexpr const char* fragment_list_def = "ORDER_INDEPENDENT_TRANSPARENCY";

ViewFragmentLists make_fragment_lists(RenderDevice& device, const FragmentListPipelines& pipelines,
                                      std::uint32_t width, std::uint32_t height, std::uint64_t capacity) {
  ViewFragmentLists lists;
  lists.width = width;
  lists.height = height;
  lists.capacity = capacity;
  // Widened before multiplying, so a large view cannot overflow 32 bits.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  lists.settings =
      Buffer::create(device, {"oit settings", sizeof(FragmentListUniform), BufferUsage::Uniform | BufferUsage::CopyDst});
  // One 32-bit list head per pixel: a 1920 x 1080 view needs 8,294,400 bytes.
  lists.heads = Buffer::create(device, {"oit heads", pixels * 4, BufferUsage::Storage | BufferUsage::CopyDst});
  // Needs no CopyDst, unlike the heads and the counter: the pass clears those two each frame and
  // leaves old nodes in place.
  lists.nodes = Buffer::create(device, {"oit nodes", capacity * oit_fragment_node_bytes, BufferUsage::Storage});
  lists.counter = Buffer::create(device, {"oit counter", 4, BufferUsage::Storage | BufferUsage::CopyDst});
  lists.group = BindGroup::create(device, "oit fragment lists", pipelines.layout,
                                  {{0, BufferBinding{lists.settings}},
                                   {1, BufferBinding{lists.heads}},
                                   {2, BufferBinding{lists.nodes}},
                                   {3, BufferBinding{lists.counter}}});
  return lists;
}

// Gives each view that has fragments to list its buffers, remakes them when the size or capacity
// changes, and uploads the settings when needed. Views that lost their settings component are
// cleaned up first.
void prepare_fragment_lists(ecs::World& render) {
  RenderDevice& device = render_device(render);
  const FragmentListPipelines& pipelines = render.resource<FragmentListPipelines>();
  // Collected first and removed afterwards, so the query is not iterated while its entities
  // change.
  std::vector<ecs::Entity> stale;
  for (ecs::Entity view : ecs::query<ecs::Entity, ecs::With<ViewFragmentLists>>(render).entities())
    if (!render.has<OrderIndependentTransparencySettings>(view)) stale.push_back(view);
  for (ecs::Entity view : stale) render.remove<ViewFragmentLists>(view);

  for (auto [view, settings, target] :
       ecs::query<std::tuple<ecs::Entity, OrderIndependentTransparencySettings, ViewTarget>>(render).items()) {
    const auto* phase = render.get<SortedRenderPhase<OrderIndependentTransparent3d>>(view);
    // A view whose phase is empty for now keeps the buffers it already has.
    if (!phase || phase->item_count() == 0) continue;  // no buffers until something is drawn
    const std::uint32_t width = target.main_texture_view()->width(), height = target.main_texture_view()->height();
    const std::uint64_t capacity = oit_fragment_capacity(settings, width, height, pipelines.max_nodes);
    const auto* kept = render.get<ViewFragmentLists>(view);
    const bool remade = !kept || kept->width != width || kept->height != height || kept->capacity != capacity;
    if (remade) render.insert(view, make_fragment_lists(device, pipelines, width, height, capacity));
    // Fetched again after the insert, which may have replaced the component that kept points to.
    ViewFragmentLists& lists = *render.get_mut<ViewFragmentLists>(view).value();
    // A remade set is written even if the settings equal the default in written, since its new
    // uniform buffer holds nothing yet.
    if (!remade && lists.written == settings) continue;
    const FragmentListUniform uniform{
        {width, height, static_cast<std::uint32_t>(capacity), settings.sorted_fragment_max_count},
        {settings.alpha_threshold, 0, 0, 0}};
    write_buffer(device, lists.settings, 0, std::as_bytes(std::span(&uniform, 1)));
    lists.written = settings;
  }
}

// Runs only on devices without fragment lists, and stays silent until some camera asks for them.
void report_unsupported_fragment_lists(ecs::World& render) {
  auto& unsupported = render.resource<FragmentListsUnsupported>();
  if (unsupported.reported) return;
  for (ecs::Entity view : ecs::query<ecs::Entity, ecs::With<OrderIndependentTransparencySettings>>(render).entities()) {
    TARVEN_LOG_ERROR("app_framework::pbr",
                     "Order-independent transparency is not available ({}): view {} blends its transparent meshes sorted",
                     unsupported.reason, view.index);
    unsupported.reported = true;
    // Stops at the first view: further cameras with the setting get no message of their own.
    return;
  }
}

/// The resolve pipeline for `format`, queued on first use.
std::shared_ptr<Pipeline> resolve_pipeline(ecs::World& render, FragmentListPipelines& pipelines, TextureFormat format) {
  PipelineCache& cache = pipeline_cache(render);
  auto found = pipelines.resolve.find(format);
  if (found == pipelines.resolve.end()) {
    RenderPipelineDescriptor d;
    d.label = "oit resolve";
    d.layout.bind_group_layouts = {pipelines.layout};
    d.vertex = fullscreen_vertex_shader();
    d.fragment = ShaderSource{"app_framework/pbr/oit_resolve", "oit_resolve_fragment", {}};
    d.targets = {{format, BlendMode::PremultipliedAlpha}};
    // The id is stored at once, so the pipeline is queued a single time per format even while it
    // is not ready.
    found = pipelines.resolve.emplace(format, cache.queue_render_pipeline(std::move(d))).first;
  }
  // May be null while the pipeline is not available; the pass checks for that.
  return cache.get_pipeline(found->second);
}

/// Fills the current view's lists with its fragment-list phase, then composites them
/// over the main texture.
void order_independent_transparency_pass(ecs::World& render) {
  const ecs::Entity view = render.resource<CurrentView>().entity;
  const auto* phase = render.get<SortedRenderPhase<OrderIndependentTransparent3d>>(view);
  const auto* lists = render.get<ViewFragmentLists>(view);
  const auto* textures = render.get<ViewPrepassTextures>(view);
  // Needs the prepass textures too, because the fragments are tested against their depth.
  if (!phase || phase->item_count() == 0 || !lists || !textures) return;
  const ViewTarget& target = *render.get<ViewTarget>(view);
  auto resolve = resolve_pipeline(render, render.resource<FragmentListPipelines>(), target.main_texture_format());
  // Checked before anything is cleared or drawn: filling lists that cannot be resolved would be
  // wasted work. The whole view counts as one skipped item, however many meshes it has.
  if (!resolve) {
    ++render.resource<PbrRenderStats>().skipped_items;
    return;
  }
  CommandEncoder& encoder = command_encoder(render);
  // Both must be reset before the fill. Old heads would link pixels to last frame's nodes, and an
  // old counter would go on from where the last frame stopped.
  encoder.clear_buffer(lists->heads, 0, lists->heads->size());
  encoder.clear_buffer(lists->counter, 0, lists->counter->size());
  {
    // No colour target: the fragment shaders write to the storage buffers, which is why
    // specialize_fragment_lists clears the targets of these pipelines.
    RenderPass pass = encoder.begin_render_pass(
        {"oit fragments", {}, DepthAttachment{textures->depth, std::nullopt, true}});
    const auto& functions = render.resource<DrawFunctions<OrderIndependentTransparent3d, Transparent3dItem>>();
    for (const Transparent3dItem& item : phase->items()) functions.get(item.draw_function)(render, pass, view, item);
    // Vulkan render passes cannot nest, so this one ends before the resolve pass begins.
    pass.end();
  }
  // Draws onto the main texture without a depth attachment, since hidden fragments were already
  // tested while the lists were filled.
  RenderPass pass =
      encoder.begin_render_pass({"oit resolve", {{target.main_texture_view(), std::nullopt, true}}, std::nullopt});
  pass.set_pipeline(resolve);
  // The lists are set 0 here, as the resolve pipeline has no other layout; the mesh pipelines see
  // the same group as set 4.
  pass.set_bind_group(0, lists->group);
  // Three vertices from the fullscreen vertex shader, with no vertex buffer bound.
  pass.draw(3);
  pass.end();
}

/// A blended mesh drawn into the view's fragment lists (set 4) instead of its target.
void draw_into_fragment_lists(ecs::World& render, RenderPass& pass, ecs::Entity view, const Transparent3dItem& item) {
  auto pipeline = pipeline_cache(render).get_pipeline(item.pipeline);
  const auto* lists = render.get<ViewFragmentLists>(view);
  if (pipeline && lists) {
    pass.set_pipeline(pipeline);
    // Bound here because draw_mesh_entity is not given the lists.
    pass.set_bind_group(fragment_list_set, lists->group);
    if (draw_mesh_entity(render, pass, view, item.entity, item.pipeline)) return;
  }
  // Reached when the pipeline or the lists are missing, and also when draw_mesh_entity reports
  // that it drew nothing.
  ++render.resource<PbrRenderStats>().skipped_items;
}

/// Why `device` cannot keep fragment lists, or nothing when it can.
std::optional<std::string> fragment_lists_unsupported(const RenderDevice& device) {
  if (!device.features().fragmentStoresAndAtomics)
    return "the Vulkan device lacks fragmentStoresAndAtomics";
  // The limit is a count and the set an index: a limit of 4 allows sets 0 to 3 and fails, 5
  // passes.
  if (device.limits().maxBoundDescriptorSets <= fragment_list_set)
    return "the Vulkan device binds fewer than five descriptor sets";
  return std::nullopt;
}

}  // namespace

// The pipelines resource exists only on devices that support the lists, so on others this is false
// even for a camera with the setting, and its meshes take the sorted path.
bool view_has_fragment_lists(ecs::World& render, ecs::Entity view) {
  return render.has<OrderIndependentTransparencySettings>(view) && render.get_resource<FragmentListPipelines>();
}

// Looks the shader up with this one def alone, ignoring any defs that forward already has.
bool has_fragment_list_variant(const ShaderSource& forward) {
  return find_shader({forward.module, forward.entry, {fragment_list_def}}).has_value();
}

// Turns a forward descriptor into one that stores into the lists, or leaves it untouched. The key
// may carry the transparency bit only where FragmentListPipelines exists, as the layout is read
// from it.
void specialize_fragment_lists(ecs::World& render, MeshPipelineKey key, RenderPipelineDescriptor& descriptor) {
  const BlendModeKey blend = key.blend_mode();
  // Opaque and Multiply stay out. The resolve pass composites with premultiplied alpha, which
  // cannot express a multiply with the background.
  const bool listed = blend == BlendModeKey::Alpha || blend == BlendModeKey::PremultipliedAlpha ||
                      blend == BlendModeKey::Additive;
  if (!key.has(MeshPipelineKey::ORDER_INDEPENDENT_TRANSPARENCY) || key.has(MeshPipelineKey::PREPASS) || !listed ||
      !has_fragment_list_variant(*descriptor.fragment))
    return;
  descriptor.label = "mesh oit";
  descriptor.fragment->defs.push_back(fragment_list_def);
  // Must match the fragment pass, which has no colour attachments.
  descriptor.targets.clear();
  // Appending gives set 4 only if four layouts are already there. MeshPipeline::specialize
  // supplies three, so the fourth has to be added before this call.
  descriptor.layout.bind_group_layouts.push_back(render.resource<FragmentListPipelines>().layout);
}

// Returns the view's phase, emptied and ready for this frame's items, or null when its blended
// meshes should go elsewhere. The pointer refers to a component, so don't hold it across changes
// to the view.
SortedRenderPhase<OrderIndependentTransparent3d>* fresh_fragment_list_phase(ecs::World& render, ecs::Entity view) {
  using Phase = SortedRenderPhase<OrderIndependentTransparent3d>;
  if (!view_has_fragment_lists(render, view)) {
    // Without this, a camera whose setting was removed would keep a phase full of old items.
    render.remove<Phase>(view);
    return nullptr;
  }
  if (!render.has<Phase>(view)) render.insert(view, Phase{});
  Phase& phase = *render.get_mut<Phase>(view).value();
  phase.clear();
  return &phase;
}

void build_gpu_order_independent_transparency(app::App& app) {
  app::SubApp& sub = render_app(app);
  ecs::World& render = sub.world();
  RenderDevice* device = find_render_device(render);
  // Without a render device nothing is registered, and view_has_fragment_lists stays false.
  if (!device) return;
  if (auto reason = fragment_lists_unsupported(*device)) {
    // This branch never inserts FragmentListPipelines, and that absence is what switches the
    // feature off elsewhere.
    render.insert_resource(FragmentListsUnsupported{std::move(*reason)});
    sub.schedule(Render).add_systems(app::system("report_unsupported_fragment_lists", &report_unsupported_fragment_lists)
                                         .in_set(std::string(RenderSet::Queue)));
    return;
  }
  const std::uint32_t fragment = ShaderStages::Fragment;
  FragmentListPipelines pipelines;
  // The bindings must agree in number and kind with the group built in make_fragment_lists:
  // settings, heads, nodes, counter.
  pipelines.layout = BindGroupLayout::create(*device, "oit fragment lists",
                                             {{0, fragment, UniformBufferBinding{}},
                                              {1, fragment, StorageBufferBinding{}},
                                              {2, fragment, StorageBufferBinding{}},
                                              {3, fragment, StorageBufferBinding{}}});
  // Rounds down to whole nodes, so a full node buffer still fits in one storage binding.
  pipelines.max_nodes = device->limits().maxStorageBufferRange / oit_fragment_node_bytes;
  render.insert_resource(std::move(pipelines));
  // First in its registry, so under the id every phase gives draw_material_mesh.
  render.init_resource<DrawFunctions<OrderIndependentTransparent3d, Transparent3dItem>>().add("draw_material_mesh",
                                                                                              &draw_into_fragment_lists);
  sub.schedule(Render).add_systems(
      app::system("prepare_fragment_lists", &prepare_fragment_lists).in_set(std::string(RenderSet::PrepareResources)));
  // Sharing a set gives the two passes no order between them, hence the explicit one: the sorted
  // pass draws over the resolved result.
  sub.schedule(Core3d).add_systems(app::system("order_independent_transparency_pass", &order_independent_transparency_pass)
                                       .in_set(std::string(Core3dSet::MainTransparentPass))
                                       .before("main_transparent_pass"));
}

}  // namespace app_framework::pbr
