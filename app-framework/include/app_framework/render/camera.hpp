#pragma once

// Cameras in the main world. Each active camera is extracted into the render world,
// where the camera driver runs its render schedule in camera order (ties: the entity
// spawned first) and then writes its view target into its render target.
//
// Views look down −Z with +Y up (right-handed). Clip space has +Y up and reversed depth:
// 1 at the near plane, falling to 0 at infinity for perspective and at the far plane for
// orthographic projections (so depth tests keep the greater value and clear to 0);
// render passes flip the viewport so that UV (0, 0) is the top-left texel.

#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include <Eigen/Core>

#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

/// An image asset as a target; its pixels are `scale_factor` times the logical size.
struct ImageTarget {
  asset::Handle<image::Image> handle;
  float scale_factor = 1.0f;
};
/// A texture view registered in the render world's ManualTextureViews under `id`.
struct TextureViewTarget {
  std::uint32_t id = 0;
};
/// The swapchain of a window (the main world's window entity), resized with it.
struct WindowTarget {
  ecs::Entity window;
};
/// No surface: the camera draws `width` × `height` pixels into its main textures and
/// what its passes write (images of their own); nothing is written out, and there is
/// nothing to take a screenshot of.
struct SurfacelessTarget {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using RenderTarget = std::variant<ImageTarget, TextureViewTarget, WindowTarget, SurfacelessTarget>;

/// A part of the target in physical pixels, origin top-left.
struct Viewport {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  float min_depth = 0.0f, max_depth = 1.0f;
};

/// One sRGB-encoded component c as linear light:
///   c ≤ 0.04045: c / 12.92, else ((c + 0.055) / 1.055)^2.4.
float srgb_to_linear(float c);
/// The inverse: l ≤ 0.0031308: 12.92 l, else 1.055 l^(1/2.4) − 0.055.
float linear_to_srgb(float l);

struct LinearRgba {
  float r = 0, g = 0, b = 0, a = 1;
  /// The colour of sRGB-encoded components; alpha is the same in both.
  static LinearRgba from_srgba(const std::array<float, 4>& srgba);
  /// The sRGB-encoded components.
  std::array<float, 4> to_srgba() const;
  bool operator==(const LinearRgba&) const = default;
};
/// The colour cameras clear to by default (a main-world resource, extracted).
struct ClearColor {
  LinearRgba color{0.169f, 0.169f, 0.169f, 1.0f};
};
struct UseClearColor {};
struct NoClear {};
using ClearColorConfig = std::variant<UseClearColor, LinearRgba, NoClear>;

struct PerspectiveProjection {
  float fov = std::numbers::pi_v<float> / 4;  ///< vertical, radians
  float near = 0.1f;
  float far = 1000.0f;  ///< bounds frustum culling; depth reaches 0 only at infinity
};
/// Its visible area is the viewport's size in pixels times `scale`, centred on the view.
struct OrthographicProjection {
  float scale = 1.0f;
  float near = 0.0f;
  float far = 1000.0f;
};
struct Projection {
  std::variant<PerspectiveProjection, OrthographicProjection> kind;
  /// clip_from_view for a viewport of `width`×`height` pixels.
  Eigen::Matrix4f clip_from_view(float width, float height) const;
};

/// The schedule a camera runs unless it names another.
inline constexpr std::string_view CameraRenderSchedule = "CameraRender";

struct Camera {
  // Visibility makes the camera a root of visibility propagation, so what hangs under it
  // (a head light, say) is visible too.
  using Required = std::tuple<transform::Transform, transform::Visibility, Projection, SyncToRenderWorld>;
  int order = 0;
  bool is_active = true;
  RenderTarget target;
  std::optional<Viewport> viewport = std::nullopt;
  ClearColorConfig clear_color;
  /// Draw into a 16-bit float main texture instead of one of the target's format.
  bool hdr = false;
  /// The render-world schedule the camera driver runs for this camera.
  std::string schedule = std::string(CameraRenderSchedule);
};

/// Shifts the projection by `offset` pixels (temporal anti-aliasing).
struct TemporalJitter {
  Eigen::Vector2f offset = Eigen::Vector2f::Zero();
};
/// Added to the mip level of texture lookups made for this view.
struct MipBias {
  float value = 0.0f;
};

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::Camera, "app_framework::render::Camera");
