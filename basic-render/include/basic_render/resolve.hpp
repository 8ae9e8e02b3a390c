#pragma once

// The post-resolve pass: in an override camera's post-processing (before tonemapping)
// its picture is overwritten with a viewable rendition of its product, for display only:
//   Segmentation views  ids as red levels, (id / 255, 0, 0, 1), or as distinct colours,
//                       (0.1 + 0.8 · (h₂, h₃, h₅), 1) with h_b the radical inverse in base
//                       b of id + 10, black for id 0 (`ViewResolveKey` picks which)
//   Depth views         the raw override depth in red (near / z with reversed depth)
//   batched Color views the colour tiles as they are (nearest sampling)
// Batched cameras run it in Batch3d's post-processing, followed there by the framework's
// tonemapping pass, so that their picture is tonemapped and written out like any other.
// A camera without `ViewResolveKey` is not resolved. Pipelines come in sets of four
// (indexed by ViewResolveKey): one for Rgba16Float main textures, one per 8-bit format
// (a main texture takes its target's format), each made once.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "app_framework/app/app.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/texture_descriptor.hpp"
#include "tarven_utils/type_name.hpp"

namespace basic_render {

/// How a camera's product is shown (main and render world, one byte); also the index of
/// its pipeline in a set.
enum class ViewResolveKey : std::uint8_t {
  ColorfulSegmentation = 0,
  Segmentation = 1,
  Depth = 2,  ///< taken for Depth views whatever the key
  Rgba = 3,   ///< a colour copy
};

using ResolvePipelineSet = std::array<app_framework::render::CachedPipelineId, 4>;

struct PostResolvePassPipeline {
  /// "segmentation_layout": binding 0, an unsigned-integer texture.
  std::shared_ptr<app_framework::render::BindGroupLayout> segmentation_layout;
  /// "depth_layout": binding 0 a depth texture, binding 1 a non-filtering sampler.
  std::shared_ptr<app_framework::render::BindGroupLayout> depth_layout;
  /// "rgba layout": binding 0 a float texture, binding 1 a non-filtering sampler.
  std::shared_ptr<app_framework::render::BindGroupLayout> rgba_layout;
  std::shared_ptr<app_framework::render::Sampler> sampler;
  /// By 8-bit main-texture format, each made on first use.
  std::map<app_framework::render::TextureFormat, ResolvePipelineSet> ldr_pipelines;
  ResolvePipelineSet hdr_pipelines{};
};

/// Queues the four pipelines for `format`, labelled "Post Resolve Pass … {suffix}", in
/// ViewResolveKey order.
ResolvePipelineSet create_pipeline_ids(app_framework::render::PipelineCache& cache,
                                       const PostResolvePassPipeline& layouts,
                                       app_framework::render::TextureFormat format, std::string_view suffix);

class PostResolvePlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace basic_render

TARVEN_TYPE_NAME(basic_render::ViewResolveKey, "basic_render::ViewResolveKey");
TARVEN_TYPE_NAME(basic_render::PostResolvePlugin, "basic_render::PostResolvePlugin");
