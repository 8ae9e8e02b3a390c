// The batched world: the marked entities recorded, the batch rebuilt from scratch when
// they change (one batched camera per camera index, one batched mesh per visual index),
// the per-world transforms kept up to date every frame, and the control events.
#include <cmath>
#include <map>
#include <string>

#include <Eigen/Geometry>
#include <fmt/format.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "basic_render/multi_view.hpp"
#include "basic_render/overrides.hpp"
#include "basic_render/resolve.hpp"
#include "basic_render/segmentation.hpp"
#include "batch_render/plugin.hpp"
#include "batch_systems.hpp"
#include "tarven_log/log.hpp"

namespace batch_render {

using namespace app_framework;

namespace {

/// The most scene cameras one world may have.
constexpr std::size_t max_cameras_per_world = 3;

/// A global transform as translation, rotation and scale; a mirroring one (negative
/// determinant) flips the x scale.
transform::Transform decompose(const transform::GlobalTransform& global) {
  // The columns of the linear part are the images of the three axes, so their lengths are the
  // scales and their directions the rotation. Shear has no place in this form.
  const Eigen::Matrix3f linear = global.affine.linear();
  transform::Transform out;
  out.translation = global.affine.translation();
  out.scale = linear.colwise().norm();
  // Lengths are never negative, so a mirroring shows only in the determinant. With columns (−2, 0,
  // 0), (0, 1, 0), (0, 0, 1) the norms are 2, 1, 1 and the determinant is −2; x becomes −2, and
  // dividing the first column by it gives (1, 0, 0), a proper rotation. Without the flip the
  // matrix would still mirror, and no quaternion can hold that.
  if (linear.determinant() < 0) out.scale.x() = -out.scale.x();
  Eigen::Matrix3f rotation = linear;
  // An axis scaled to zero keeps its zero column, which avoids a division by zero.
  for (int i = 0; i < 3; ++i)
    if (out.scale[i] != 0) rotation.col(i) /= out.scale[i];
  out.rotation = Eigen::Quaternionf(rotation).normalized();
  return out;
}

/// Logs why the build refused the recorded worlds and tells the observers.
void refuse_build(ecs::World& main, std::string message) {
  // The log comes first because the next line moves the message away.
  TARVEN_LOG_ERROR("batch_render", "{}", message);
  ecs::trigger(main, BatchBuildFailedEvent{std::move(message)});
}

// The camera's global transform takes view space to world space, so its inverse is the view
// matrix. The transform has to be invertible: a zero scale on any axis has no inverse.
Eigen::Matrix4f view_from_world(const transform::GlobalTransform& global) { return global.affine.inverse().matrix(); }

// Chooses which passes a batched camera draws. Rgb and Rgba share the colour mode, since they
// differ only in how many channels channel_count gives their buffers.
basic_render::CameraRenderMode render_mode(BatchOutputFormat product) {
  switch (product) {
    case BatchOutputFormat::Rgb:
    case BatchOutputFormat::Rgba: return basic_render::CameraRenderMode::Color;
    case BatchOutputFormat::RgbDepth: return basic_render::CameraRenderMode::ColorDepth;
    case BatchOutputFormat::LinearUnnormalizedDepth: return basic_render::CameraRenderMode::Depth;
    case BatchOutputFormat::Segmentation: return basic_render::CameraRenderMode::Segmentation;
  }
  return basic_render::CameraRenderMode::Color;
}

/// The batched cameras' pose: at (−2, 2.5, 5) looking at the origin, +Y up. Lighting
/// sees this position for every tile.
transform::Transform batched_camera_pose() {
  transform::Transform pose;
  pose.translation = {-2.0f, 2.5f, 5.0f};
  // With the origin as the target, the direction from target to camera is just the normalised
  // position. It becomes the local +Z axis, as the camera looks down its −Z.
  const Eigen::Vector3f back = pose.translation.normalized();
  // The cross product needs a back vector that is not parallel to +Y, which holds for this fixed
  // position; moving the pose straight above the origin would give a zero vector here.
  const Eigen::Vector3f right = Eigen::Vector3f::UnitY().cross(back).normalized();
  Eigen::Matrix3f basis;
  basis << right, back.cross(right), back;
  pose.rotation = Eigen::Quaternionf(basis);
  return pose;
}

// BatchedWorld keeps the only list of the entities that the build spawned, so they are despawned
// before the lists are emptied. The recorded source entities are not touched.
void clear_world(ecs::World& main, BatchedWorld& batched) {
  for (ecs::Entity camera : batched.cameras) main.despawn(camera);
  for (const auto& [visual, mesh] : batched.meshes) main.despawn(mesh);
  batched.cameras.clear();
  batched.meshes.clear();
}

/// The instances of `slots` that still exist with what `Has` needs, in world order.
template <class... Has>
std::vector<ecs::Entity> live(ecs::World& main, const std::vector<std::optional<ecs::Entity>>& slots) {
  // The result is compact: empty slots and dead entities leave no gap. Slots {A, none, C} give {A,
  // C}, so a position in this list can be lower than the world index of its slot.
  std::vector<ecs::Entity> out;
  for (const auto& slot : slots)
    if (slot && main.is_alive(*slot) && (main.has<Has>(*slot) && ...)) out.push_back(*slot);
  return out;
}

// Shared by the build, the presentation targets and the per-frame update, so that all three agree
// on which cameras count and in which order.
std::vector<ecs::Entity> qualifying_cameras(ecs::World& main, const std::vector<std::optional<ecs::Entity>>& slots) {
  return live<transform::GlobalTransform, BatchableCamera, render::Camera>(main, slots);
}

/// The instances of a visual that take part: alive, drawable and in a group of `mask`.
std::vector<ecs::Entity> qualifying_meshes(ecs::World& main, const std::vector<std::optional<ecs::Entity>>& slots,
                                           std::uint32_t mask) {
  // The remainder keeps the shift below 32 bits, beyond which it would be undefined. Groups
  // therefore repeat after 32: group 33 is switched by bit 1, just like group 1.
  std::vector<ecs::Entity> out;
  for (ecs::Entity instance :
       live<transform::GlobalTransform, BatchableMesh, mesh::Mesh3d, pbr::MeshMaterial3d<pbr::StandardMaterial>>(main, slots))
    if (mask & (1u << (main.get<BatchableMesh>(instance)->group % 32))) out.push_back(instance);
  return out;
}

/// The presentation target of each camera index (none where it has none or shares it
/// with another index: then that index, and every other one that targets it, presents
/// nothing, with an error).
std::vector<std::optional<render::RenderTarget>> presentation_targets(ecs::World& main, const BatchWorldInfo& info) {
  // Works in two passes, as a conflict is known only once every camera index has been counted. The
  // result has one entry for each entry of info.cameras, empty ones included, so the build can
  // index it by camera index.
  std::vector<std::optional<render::RenderTarget>> targets;
  std::map<std::string, std::size_t> uses;
  for (const auto& slots : info.cameras) {
    const std::vector<ecs::Entity> instances = qualifying_cameras(main, slots);
    // The first qualifying instance speaks for its whole camera index; the targets of the same
    // camera in later worlds are not looked at.
    targets.push_back(instances.empty() ? std::nullopt
                                        : available_presentation_target(main.get<render::Camera>(instances[0])->target, main));
    // The description serves as the map key, so two targets conflict exactly when describe_target
    // gives them the same text.
    if (targets.back()) ++uses[describe_target(*targets.back())];
  }
  for (const auto& [target, count] : uses)
    if (count > 1)
      TARVEN_LOG_ERROR("batch_render",
                       "Multiple logical batch cameras ({}) target {}; presentation is disabled for every conflicting camera",
                       count, target);
  for (auto& target : targets)
    if (target && uses[describe_target(*target)] > 1) target.reset();
  return targets;
}

}  // namespace

// Gives the target back only if it can be presented to now: a living entity that has a window, a
// loaded image behind a strong handle, or a texture view. A surfaceless target gives none.
std::optional<render::RenderTarget> available_presentation_target(const render::RenderTarget& target,
                                                                   const ecs::World& main) {
  if (const auto* window = std::get_if<render::WindowTarget>(&target))
    return main.is_alive(window->window) && main.has<window::Window>(window->window) ? std::optional(target) : std::nullopt;
  if (const auto* image = std::get_if<render::ImageTarget>(&target)) {
    const auto* images = main.get_resource<asset::Assets<image::Image>>();
    // Only a strong handle keeps the image while the batch presents into it; a default
    // target's empty handle names no image of the camera's own.
    return image->handle.is_strong() && images && images->get(image->handle.id()) ? std::optional(target) : std::nullopt;
  }
  if (std::holds_alternative<render::TextureViewTarget>(target)) return target;
  return std::nullopt;
}

// The text names the target in log messages and also tells targets apart in presentation_targets.
// The generation is part of it because an index alone can be reused by a later window or image.
std::string describe_target(const render::RenderTarget& target) {
  if (const auto* window = std::get_if<render::WindowTarget>(&target))
    return fmt::format("window {}v{}", window->window.index, window->window.generation);
  if (const auto* image = std::get_if<render::ImageTarget>(&target))
    return fmt::format("image {}v{}", image->handle.id().index.index, image->handle.id().index.generation);
  if (const auto* view = std::get_if<render::TextureViewTarget>(&target)) return fmt::format("texture view {}", view->id);
  // std::get throws if the variant holds something else, so the other kinds have to be dealt with
  // above.
  const auto& surfaceless = std::get<render::SurfacelessTarget>(target);
  return fmt::format("no surface {}x{}", surfaceless.width, surfaceless.height);
}

BatchRenderImage create_output_texture(BatchRenderOutputs& outputs, std::size_t width, std::size_t height,
                                       std::uint32_t tiles_per_row, asset::Assets<image::Image>& images,
                                       BatchOutputFormat product) {
  // Tiles are square and take the shorter edge: a 640 x 480 camera gets tiles of 480 x 480 pixels.
  const auto tile = static_cast<std::uint32_t>(std::min(width, height));
  if (tile == 0 || tiles_per_row == 0)
    tarven_utils::fault(fmt::format("A batch output needs tiles of at least one pixel, not {} x {} on {} per row",
                                    width, height, tiles_per_row));
  // The whole output is a square grid. Five worlds with 64-pixel tiles use 3 tiles per row, which
  // makes 192 x 192 pixels and leaves four tiles empty.
  const std::uint32_t side = tile * tiles_per_row;
  BatchRenderImage out;
  out.width = out.height = side;
  out.tiles_per_row = tiles_per_row;
  out.product = product;
  // Segmentation stores integer ids, so its colour image has one unsigned channel. A depth-only
  // product gets no colour image at all, and RgbDepth gets both a colour and a depth image.
  if (product == BatchOutputFormat::Segmentation)
    out.color = images.add(image::Image::render_target(side, side, render::TextureFormat::R32Uint));
  else if (product != BatchOutputFormat::LinearUnnormalizedDepth)
    out.color = images.add(image::Image::render_target(side, side, render::TextureFormat::Rgba8Unorm));
  if (product == BatchOutputFormat::RgbDepth || product == BatchOutputFormat::LinearUnnormalizedDepth)
    out.depth = images.add(image::Image::render_target(side, side, render::TextureFormat::R32Float));
  // Outputs are stored in the order of creation. The build calls this once per camera index, so
  // images[i] belongs to camera index i.
  outputs.images.push_back(out);
  return out;
}

void on_batch_entity_added(app::ResMut<BatchWorldInfo> info,
                           ecs::Query<std::tuple<ecs::Entity, BatchableMesh>, ecs::Added<BatchableMesh>> meshes,
                           ecs::Query<std::tuple<ecs::Entity, BatchableCamera>, ecs::Added<BatchableCamera>> cameras) {
  // record_entity marks the info dirty, so a single new marker is enough to have the whole batch
  // rebuilt by the system chained after this one.
  for (auto [entity, mesh] : meshes.items()) record_entity(*info, entity, mesh.world_index, false, mesh.visual_index);
  for (auto [entity, camera] : cameras.items())
    record_entity(*info, entity, camera.world_index, true, camera.camera_index);
}

// Runs every Update but does work only after a change. The old batch is cleared first, then all
// cameras are checked and planned, and only then are outputs and entities made, so a refused build
// leaves an empty batch rather than half of one.
void build_batch_world(ecs::World& main) {
  BatchWorldInfo& info = main.resource<BatchWorldInfo>();
  if (!info.dirty || info.shut_down) return;
  BatchRenderOutputs& outputs = main.resource<BatchRenderOutputs>();
  clear_generated_resources(outputs);
  clear_world(main, main.resource<BatchedWorld>());
  // Cleared before the checks below, so a refused build reports its error once and is not tried
  // again until an entity is recorded or a world is removed.
  info.dirty = false;

  std::size_t camera_count = 0;
  for (const auto& slots : info.cameras) camera_count += qualifying_cameras(main, slots).size();
  if (camera_count == 0) return;
  if (info.world_count == 0) {
    refuse_build(main, fmt::format("{} scene cameras but no world: batch render mode is not enabled", camera_count));
    return;
  }
  // Integer division, so this is the mean per world rounded down: 6 cameras in 3 worlds give 2.
  const std::size_t per_world = camera_count / info.world_count;
  if (per_world > max_cameras_per_world) {
    refuse_build(main, fmt::format("Too many scene cameras : {} in one model (Valid count : {}). Failed to enable "
                                   "batch render mode.",
                                   per_world, max_cameras_per_world));
    return;
  }
  // Counts tiles, not pixels; create_output_texture multiplies it by the tile's edge.
  const std::uint32_t side = basic_render::tiles_per_row(info.world_count);

  struct CameraPlan {
    std::vector<Eigen::Matrix4f> views;
    std::size_t width = 64, height = 64;
    BatchOutputFormat product = BatchOutputFormat::Rgb;
    render::Projection projection;
  };
  // Planning is kept apart from spawning so that a bad size found at the last camera index can
  // still refuse the build before any image or entity exists.
  std::vector<CameraPlan> plans;
  for (const auto& slots : info.cameras) {
    CameraPlan plan;
    // The first projection found is kept for all tiles, while size and product are overwritten by
    // each instance and so come from the last one. The instances of one camera index are expected
    // to agree on these.
    bool projected = false;
    for (ecs::Entity instance : qualifying_cameras(main, slots)) {
      plan.views.push_back(view_from_world(*main.get<transform::GlobalTransform>(instance)));
      const BatchableCamera& marker = *main.get<BatchableCamera>(instance);
      plan.width = marker.width;
      plan.height = marker.height;
      plan.product = marker.product;
      if (const auto* projection = main.get<render::Projection>(instance); projection && !projected) {
        plan.projection = *projection;
        projected = true;
      }
    }
    // An index without qualifying instances passes this check with the defaults of the plan, 64 x
    // 64 and Rgb. It still gets an output and a camera, which keeps the later indices in line with
    // info.cameras.
    if (plan.width == 0 || plan.height == 0) {
      refuse_build(main, fmt::format("A scene camera of {} x {} pixels cannot be batched: batch render mode is not "
                                     "enabled",
                                     plan.width, plan.height));
      return;
    }
    plans.push_back(std::move(plan));
  }

  const std::vector<std::optional<render::RenderTarget>> presentations = presentation_targets(main, info);
  outputs.world_count = static_cast<std::uint32_t>(info.world_count);
  auto& images = main.resource<asset::Assets<image::Image>>();
  BatchedWorld& batched = main.resource<BatchedWorld>();
  for (std::size_t index = 0; index < plans.size(); ++index) {
    CameraPlan& plan = plans[index];
    const Eigen::Matrix4f clip_from_view =
        plan.projection.clip_from_view(static_cast<float>(plan.width), static_cast<float>(plan.height));
    // The same order as the plans: output, camera entity and presentation of one camera index all
    // share one position, and sync_transforms relies on it.
    const BatchRenderImage output = create_output_texture(outputs, plan.width, plan.height, side, images, plan.product);
    // The views are moved out of the plan here, so plan.views must not be read further down.
    basic_render::BatchedCamera camera =
        basic_render::BatchedCamera::grid(side, side, output.width, output.height, std::move(plan.views));
    camera.clip_from_view = clip_from_view;
    render::Camera settings;
    // Each batched camera gets its own order, counting up with the camera index: 90, 91 and so on.
    settings.order = 90 + static_cast<int>(index);
    // Without a presentation target the camera still needs a size to draw at, so it gets a
    // surfaceless target as large as the output.
    settings.target = presentations[index].value_or(render::SurfacelessTarget{output.width, output.height});
    settings.clear_color = render::LinearRgba{0, 0, 0, 0};
    // No deband dither: its noise follows the pixel position, so a world would look
    // different in another tile.
    // The depth conversion samples the override depth.
    render::Camera3d camera_3d;
    if (basic_render::converts_depth(render_mode(plan.product)))
      camera_3d.depth_texture_usages |= render::TextureUsage::TextureBinding;
    const ecs::Entity spawned = main.spawn(settings, camera_3d, plan.projection, batched_camera_pose(),
                                           render::Msaa::Off, render::DebandDither::Disabled, std::move(camera),
                                           basic_render::OverridePass{output.color, output.depth, output.width, output.height},
                                           render_mode(plan.product));
    if (presentations[index]) main.insert(spawned, basic_render::ViewResolveKey::ColorfulSegmentation);
    batched.cameras.push_back(spawned);
  }

  const std::uint32_t mask = main.resource<BatchRenderSetting>().group_mask;
  // A visual with no qualifying instance is skipped. The meshes are kept in a map by visual index,
  // so such a gap does not shift the others.
  for (std::size_t visual = 0; visual < info.meshes.size(); ++visual) {
    basic_render::BatchedTransform transforms;
    std::optional<ecs::Entity> first;
    for (ecs::Entity instance : qualifying_meshes(main, info.meshes[visual], mask)) {
      transforms.transforms.push_back(decompose(*main.get<transform::GlobalTransform>(instance)));
      if (!first) first = instance;
    }
    if (!first) continue;
    // Mesh and material are copied out before the spawn changes the world, so nothing depends on
    // component pointers afterwards. The first instance provides both for every instance of the
    // visual.
    const mesh::Mesh3d mesh = *main.get<mesh::Mesh3d>(*first);
    const auto material = *main.get<pbr::MeshMaterial3d<pbr::StandardMaterial>>(*first);
    // One entity stands for all instances, whose poses are in the BatchedTransform. Its own
    // transform lies far from the scene, so frustum culling is turned off; otherwise the whole
    // visual could be culled by that position. The segmentation tag is the visual index, which
    // lets ids be traced back to visuals.
    batched.meshes[visual] =
        main.spawn(mesh, material, std::move(transforms), mesh::NoFrustumCulling{},
                   basic_render::SegmentationTag{static_cast<std::uint32_t>(visual)}, mesh::NotShadowCaster{},
                   mesh::NotShadowReceiver{}, transform::Transform::from_xyz(10000.0f, 10000.0f, 10000.0f));
  }
  // Triggered last, when the outputs and all batched entities are in place for the observers.
  ecs::trigger(main, BatchWorldEvent{0, outputs.images.size()});
}

// Rewrites poses in place and never changes how many there are; that is left to build_batch_world.
// It uses the same qualifying lists as the build, so that instance i still means entry i.
void sync_transforms(ecs::World& main) {
  BatchedWorld& batched = main.resource<BatchedWorld>();
  if (batched.cameras.empty() || batched.meshes.empty()) return;
  // By the recorded slots, as the build went: a removed world's markers keep their old
  // world index, so the slots, not the markers, say which tile an instance is in.
  const BatchWorldInfo& info = main.resource<BatchWorldInfo>();
  const std::uint32_t mask = main.resource<BatchRenderSetting>().group_mask;
  for (const auto& [visual, mesh] : batched.meshes) {
    // The mesh may have been despawned since the build, or the tables may have become shorter, so
    // both are checked before the slots are indexed.
    auto transforms = main.get_mut<basic_render::BatchedTransform>(mesh);
    if (!transforms || visual >= info.meshes.size()) continue;
    const std::vector<ecs::Entity> instances = qualifying_meshes(main, info.meshes[visual], mask);
    // The instances alive now can differ in number from those that were built. With three
    // transforms and two instances, the first two are written and the third keeps its last value;
    // surplus instances wait for the next build.
    for (std::size_t i = 0; i < std::min(instances.size(), (*transforms)->transforms.size()); ++i)
      (*transforms)->transforms[i] = decompose(*main.get<transform::GlobalTransform>(instances[i]));
  }
  for (std::size_t index = 0; index < batched.cameras.size() && index < info.cameras.size(); ++index) {
    auto camera = main.get_mut<basic_render::BatchedCamera>(batched.cameras[index]);
    if (!camera) continue;
    const std::vector<ecs::Entity> instances = qualifying_cameras(main, info.cameras[index]);
    for (std::size_t i = 0; i < std::min(instances.size(), (*camera)->view_from_worlds.size()); ++i)
      (*camera)->view_from_worlds[i] = view_from_world(*main.get<transform::GlobalTransform>(instances[i]));
  }
}

void remove_one_world(const ecs::Trigger<RemoveOneWorldEvent>& trigger, ecs::Commands& commands) {
  // Copied out because the command runs later, when the trigger may be gone. The removal itself
  // only edits the tables and marks them dirty; the next build makes the smaller batch.
  const std::size_t world = trigger.event.world_index;
  commands.push("batch_render::remove_one_world", [world](ecs::World& main) -> ecs::CommandResult {
    remove_world(main.resource<BatchWorldInfo>(), world);
    return {};
  });
}

// Deferred like the removal of a world. Emptying the tables would not be enough by itself, since
// new markers fill them again and set dirty; the shut_down flag is what makes build_batch_world
// return early from then on.
void shut_down_batch_render(const ecs::Trigger<ShutDownBatchRenderEvent>&, ecs::Commands& commands) {
  commands.push("batch_render::shut_down_batch_render", [](ecs::World& main) -> ecs::CommandResult {
    clear_generated_resources(main.resource<BatchRenderOutputs>());
    BatchWorldInfo& info = main.resource<BatchWorldInfo>();
    info.world_count = 0;
    info.meshes.clear();
    info.cameras.clear();
    info.dirty = false;
    info.shut_down = true;
    clear_world(main, main.resource<BatchedWorld>());
    return {};
  });
}

}  // namespace batch_render
