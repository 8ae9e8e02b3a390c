#pragma once

// Segmentation ids: a mesh entity with `SegmentationTag` t draws, in a Segmentation
// override view, the id t + 1 (wrapping: the largest tag gives 0, as background), into
// the R32Uint `color_image`. The ids sit in one dynamic uniform buffer, one aligned slot
// per tagged entity, behind one bind group ("Segmentation Uniform") at group 3: a draw
// selects its entity's slot by dynamic offset. A mesh without a tag is not drawn, so it
// neither writes an id nor hides the meshes behind it.
//
// Render world: basic_render::prepare_segmentation_uniforms (PrepareResources),
// basic_render::prepare_segmentation_bindgroup (PrepareBindGroups), and the override
// phase's draw command "DrawSegmentation".

#include <cstdint>
#include <memory>
#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/phase.hpp"
#include "app_framework/render/shader_registry.hpp"
#include "tarven_utils/type_name.hpp"

namespace basic_render {

/// A mesh entity's segmentation tag (main world; copied to its render twin).
struct SegmentationTag {
  std::uint32_t tag = 0;
};

/// The id a tag draws: tag + 1 in wrapping 32-bit arithmetic.
constexpr std::uint32_t segmentation_id(SegmentationTag tag) { return tag.tag + 1u; }

/// Where a tagged render entity's id sits in the frame's buffer (render world).
struct SegmentationOffset {
  std::uint32_t offset = 0;
};

/// The frame's ids, one slot per tagged entity (render world).
struct SegmentationBuffer {
  app_framework::render::DynamicUniformBuffer ids;
};

/// "Segmentation Uniform": the buffer's slot of 4 bytes at a dynamic offset (render
/// world); there is none before the first tagged entity.
struct SegmentationBindGroup {
  std::shared_ptr<app_framework::render::BindGroup> group;
};

/// What the override specialiser puts in group 3 and the fragment stage of a
/// Segmentation pipeline (render world).
struct OverrideSegmentationPipeline {
  /// "id_layout": binding 0, fragment stage, a uniform buffer with a dynamic offset.
  std::shared_ptr<app_framework::render::BindGroupLayout> id_layout;
  app_framework::render::ShaderSource shader;
};

/// The id of the override phase's segmentation draw command; faults with "Draw
/// function {} not found for {}" when SegmentationPlugin did not register it.
app_framework::render::DrawFunctionId segmentation_draw_function(app_framework::ecs::World& render);

class SegmentationPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace basic_render

TARVEN_TYPE_NAME(basic_render::SegmentationTag, "basic_render::SegmentationTag");
TARVEN_TYPE_NAME(basic_render::SegmentationPlugin, "basic_render::SegmentationPlugin");
