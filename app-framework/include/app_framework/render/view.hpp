#pragma once

// Views in the render world: what extraction makes of each active camera, the view
// uniforms every pass binds, and the view target a camera draws into.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/texture_cache.hpp"

namespace app_framework::render {

/// Where a camera's pictures end up, resolved in the render world.
struct ResolvedTarget {
  std::shared_ptr<TextureView> view;
  TextureFormat format;
  std::uint32_t width = 0, height = 0;
};

/// The texture view and size of `target` in the render world, if it has one yet (a
/// surface-less target never has).
std::optional<ResolvedTarget> resolve_target(ecs::World& render, const RenderTarget& target);

struct ExtractedCamera {
  int order = 0;
  std::uint32_t entity_index = 0;  ///< of the main-world camera: breaks order ties
  RenderTarget target;
  std::uint32_t target_width = 0, target_height = 0;
  Viewport viewport;  ///< the camera's, or the whole target
  ClearColorConfig clear_color;
  bool hdr = false;
  std::string schedule;
};

struct ExtractedView {
  Eigen::Matrix4f clip_from_view;
  Eigen::Affine3f world_from_view;
  bool hdr = false;
  Viewport viewport;
  /// The projection's far distance, which bounds culling.
  float far = std::numeric_limits<float>::infinity();
};

/// The uniform block every view binds at group 0, binding 0 (std140: matrices column-major).
struct ViewUniform {
  Eigen::Matrix4f clip_from_world;
  Eigen::Matrix4f unjittered_clip_from_world;
  Eigen::Matrix4f world_from_clip;
  Eigen::Matrix4f world_from_view;
  Eigen::Matrix4f view_from_world;
  Eigen::Matrix4f clip_from_view;
  Eigen::Matrix4f view_from_clip;
  Eigen::Vector4f world_position;  ///< w = 1
  Eigen::Vector4f viewport;        ///< x, y, width, height
  Eigen::Vector4f jitter_mip_bias;  ///< jitter in NDC (x, y), mip bias, 0
};

/// Last frame's matrices of a view (group 0, binding 1).
struct PreviousViewData {
  Eigen::Matrix4f clip_from_world;
  Eigen::Matrix4f view_from_world;
};

/// The offsets of this view's blocks in ViewUniforms' buffers.
struct ViewUniformOffset {
  std::uint32_t view = 0;
  std::uint32_t previous = 0;
};

/// The view uniforms of the frame: the bind group to set at group 0 with
/// {ViewUniformOffset::view, ViewUniformOffset::previous} as dynamic offsets.
struct ViewUniforms {
  std::shared_ptr<BindGroupLayout> layout;
  DynamicUniformBuffer views;
  DynamicUniformBuffer previous_views;
  std::shared_ptr<BindGroup> bind_group;
};

/// The texture pair a camera draws into (of its viewport's size), and its render
/// target. Each post-process write swaps source and destination; the driver writes the
/// main texture into the target's viewport after the camera's schedule.
class ViewTarget {
public:
  ViewTarget(CachedTexture a, CachedTexture b, std::shared_ptr<int> main_index, ResolvedTarget out)
      : a_(std::move(a)), b_(std::move(b)), main_index_(std::move(main_index)), out_(std::move(out)) {}

  const std::shared_ptr<TextureView>& main_texture_view() const { return *main_index_ == 0 ? a_.default_view : b_.default_view; }
  TextureFormat main_texture_format() const { return main_texture_view()->texture().descriptor().format; }
  /// Where the main texture is written out: no view for a surface-less target.
  const ResolvedTarget& out() const { return out_; }

  struct PostProcessWrite {
    std::shared_ptr<TextureView> source;
    std::shared_ptr<TextureView> destination;
  };
  /// The current main texture as the source and the other as the destination, which
  /// becomes the main texture.
  PostProcessWrite post_process_write() {
    PostProcessWrite write{main_texture_view(), *main_index_ == 0 ? b_.default_view : a_.default_view};
    *main_index_ ^= 1;
    return write;
  }

private:
  CachedTexture a_, b_;
  std::shared_ptr<int> main_index_;  // shared by the cameras of one target
  ResolvedTarget out_;
};

/// The view whose render schedule the camera driver is running.
struct CurrentView {
  ecs::Entity entity;
};

/// Texture views that cameras target by id (a render-world resource).
struct ManualTextureViews {
  std::map<std::uint32_t, ResolvedTarget> views;
};

}  // namespace app_framework::render
