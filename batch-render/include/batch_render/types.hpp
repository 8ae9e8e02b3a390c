#pragma once

// The records of the batch renderer (main world). The application marks every per-world
// scene camera with BatchableCamera and every per-world visual mesh with BatchableMesh;
// the batch renderer keeps one batched camera per camera index and one batched mesh per
// visual index (BatchedWorld), and one output per camera index (BatchRenderOutputs):
// world w in tile w of every output, x fastest, row 0 at the top.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "tarven_utils/type_name.hpp"

namespace batch_render {

/// What a batched camera produces.
enum class BatchOutputFormat : std::uint8_t {
  Rgb = 0,                      ///< colour: r, g, b
  RgbDepth = 1,                 ///< colour and depth: r, g, b, depth
  Rgba = 2,                     ///< colour: r, g, b, a
  LinearUnnormalizedDepth = 3,  ///< depth: the distance along the view axis
  Segmentation = 4,             ///< visual index + 1 (0: nothing)
};

/// Channels per pixel of a product's linear buffer.
std::uint32_t channel_count(BatchOutputFormat product);
/// The shader definition of a product's linearisation ("RGB", "RGBDEPTH", …).
std::string_view shader_name(BatchOutputFormat product);
/// The variant's name ("Rgb", "LinearUnnormalizedDepth", …).
std::string_view variant_name(BatchOutputFormat product);
inline constexpr BatchOutputFormat all_products[] = {BatchOutputFormat::Rgb, BatchOutputFormat::RgbDepth,
                                                     BatchOutputFormat::Rgba, BatchOutputFormat::LinearUnnormalizedDepth,
                                                     BatchOutputFormat::Segmentation};

/// A per-world visual mesh.
struct BatchableMesh {
  std::size_t world_index = 0;
  std::size_t visual_index = 0;  ///< equal in every world
  std::uint32_t group = 0;       ///< the visual's display group
};

/// A per-world scene camera.
struct BatchableCamera {
  std::size_t world_index = 0;
  std::size_t camera_index = 0;  ///< equal in every world
  std::size_t width = 64;
  std::size_t height = 64;
  BatchOutputFormat product = BatchOutputFormat::Rgb;
};

/// The marked entities: [index][world], an empty slot for a world without one.
struct BatchWorldInfo {
  std::vector<std::vector<std::optional<app_framework::ecs::Entity>>> meshes;
  std::vector<std::vector<std::optional<app_framework::ecs::Entity>>> cameras;
  std::size_t world_count = 0;  ///< one more than the highest world index recorded
  bool dirty = false;           ///< rebuild the batch
  bool shut_down = false;       ///< never rebuild again
};

/// The entities the batch renderer spawned.
struct BatchedWorld {
  std::vector<app_framework::ecs::Entity> cameras;               ///< by camera index
  std::map<std::size_t, app_framework::ecs::Entity> meshes;      ///< by visual index
};

struct BatchRenderImage {
  std::optional<app_framework::asset::Handle<app_framework::image::Image>> color;
  std::optional<app_framework::asset::Handle<app_framework::image::Image>> depth;
  std::uint32_t width = 0;   ///< of the square texture
  std::uint32_t height = 0;
  std::uint32_t tiles_per_row = 0;
  BatchOutputFormat product = BatchOutputFormat::Rgb;
};

/// One output per camera index; `generation` changes at every clearing.
struct BatchRenderOutputs {
  std::vector<BatchRenderImage> images;
  std::uint32_t world_count = 0;
  std::uint32_t generation = 0;
};

struct BatchRenderSetting {
  /// A visual takes part when bit (group mod 32) is set: groups 0–3 by default.
  std::uint32_t group_mask = 15;
};

/// Triggered by every successful build (kind 0).
struct BatchWorldEvent {
  std::uint32_t kind = 0;
  std::size_t output_count = 0;
};
/// Triggered by a build that refused the recorded worlds; `message` says why, as logged.
struct BatchBuildFailedEvent {
  std::string message;
};
/// Writes "screen_shot_color_{i}.png" and "screen_shot_depth_{i}.png" into `directory`.
struct CaptureImagesEvent {
  std::filesystem::path directory;
};
/// Removes world `world_index`; later worlds move down by one.
struct RemoveOneWorldEvent {
  std::size_t world_index = 0;
};
/// Ends batch rendering for the life of the application.
struct ShutDownBatchRenderEvent {};

/// Grows the table to `index` + 1 lists and the list to `world_index` + 1 slots, stores
/// `entity` and marks the batch dirty.
void record_entity(BatchWorldInfo& info, app_framework::ecs::Entity entity, std::size_t world_index, bool is_camera,
                   std::size_t index);
/// Removes slot `world_index` of every list (lists without it stay as they are).
void remove_world(BatchWorldInfo& info, std::size_t world_index);
/// Drops every output (releasing its images), zero worlds, the next generation.
void clear_generated_resources(BatchRenderOutputs& outputs);

}  // namespace batch_render

TARVEN_TYPE_NAME(batch_render::BatchableMesh, "batch_render::BatchableMesh");
TARVEN_TYPE_NAME(batch_render::BatchableCamera, "batch_render::BatchableCamera");
TARVEN_TYPE_NAME(batch_render::BatchWorldInfo, "batch_render::BatchWorldInfo");
TARVEN_TYPE_NAME(batch_render::BatchedWorld, "batch_render::BatchedWorld");
TARVEN_TYPE_NAME(batch_render::BatchRenderOutputs, "batch_render::BatchRenderOutputs");
TARVEN_TYPE_NAME(batch_render::BatchRenderSetting, "batch_render::BatchRenderSetting");
