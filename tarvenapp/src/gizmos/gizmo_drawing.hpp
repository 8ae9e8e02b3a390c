#pragma once

// What the physics gizmo systems share: the buffer they draw into and their fixed colours.

#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/render/camera.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"

namespace tarvenapp::gizmos {

using DefaultGizmos = app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>;
using app_framework::render::LinearRgba;

/// An sRGB colour with alpha as the buffer's linear colour.
inline LinearRgba linear(const Rgba& srgba) { return LinearRgba::from_srgba(srgba); }

/// The overlays' fixed colours, sRGB with alpha.
namespace colors {
inline constexpr Rgba green{0.0f, 128.0f / 255.0f, 0.0f, 1.0f};
inline constexpr Rgba red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Rgba blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Rgba yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Rgba purple{128.0f / 255.0f, 0.0f, 128.0f / 255.0f, 1.0f};
inline constexpr Rgba olive{128.0f / 255.0f, 128.0f / 255.0f, 0.0f, 1.0f};
}  // namespace colors

}  // namespace tarvenapp::gizmos
